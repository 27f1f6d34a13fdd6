// The file panel over the fake player channel: the header, search and grouping, rows
// built near the view, the load-more row, record rows (missing, not playable, a
// duration or cover arriving), pictures and the delete menu; screenshots of each.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

#include "core/coro.h"
#include "file_player/file_player_app_page.h"
#include "file_player/file_player_delete_dialogs.h"
#include "file_player/file_player_delete_menu.h"
#include "file_player/file_player_file_panel.h"
#include "file_player/file_player_history_list.h"
#include "file_player/file_player_history_rows.h"
#include "file_player/file_player_render_area.h"
#include "file_player_fixture.h"
#include "translations/tr.h"
#include "widget_grab.h"

namespace file_player::testing {
namespace {

using std::chrono::milliseconds;

// Finds rows by their key, which is also the widget's object name: a prefix for the kind of row,
// then the path. The list builds rows only near the view, so a test has to scroll to a distant
// record before it can reach its row.
class FilePlayerPanelTest : public FilePlayerFixture {
 protected:
  // Settles before it returns, so the rows for the first view are already built when a test looks
  // for them.
  FilePlayerPageView& show(int width = 1200, int height = 760) {
    view_ = std::make_unique<FilePlayerPageView>(*logic_);
    view_->resize(width, height);
    view_->show();
    settle();
    return *view_;
  }
  void settle() {
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
  }
  FilePlayerFilePanel* panel() const { return view_->filePanel(); }
  FilePlayerHistoryList* list() const { return panel()->list(); }
  template <typename T = QWidget>
  T* row(const QString& key) const {
    // Null when the row is of another type than T, and a null from the list passes through the
    // cast. A test that is not sure of the row checks for null first.
    return dynamic_cast<T*>(list()->rowWidget(key));
  }
  // The path must be written exactly as it stands in the playlist, since it is part of the key.
  FilePlayerRecordRow* record(const QString& path) const { return row<FilePlayerRecordRow>("video-history-" + path); }
  // The built rows' keys from the top, in order.
  QStringList builtKeys() const {
    // Child order says nothing about the place on screen, so rows are sorted by y. Only direct
    // children of the viewport count, which leaves out the labels inside rows, and hidden widgets
    // are skipped. The result covers the built rows, not the whole list.
    std::vector<std::pair<int, QString>> placed;
    for (QWidget* child : list()->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isVisible()) placed.emplace_back(child->y(), child->objectName());
    }
    std::sort(placed.begin(), placed.end());
    QStringList keys;
    for (const auto& [y, name] : placed) keys << name;
    return keys;
  }
  QString label(const char* name) const { return panel()->findChild<QLabel*>(name)->text(); }
  // Video files in folders (empty files: nothing is played).
  std::vector<QString> videos(const QString& folder, int count) {
    std::vector<QString> paths;
    // Numbers are padded to three digits, so 7 becomes clip007.mp4 and the order by name is the
    // order by number.
    for (int i = 0; i < count; ++i) paths.push_back(file(folder + QStringLiteral("/clip%1.mp4").arg(i, 3, 10, QLatin1Char('0'))));
    return paths;
  }
  void scrollToEnd() {
    // Moving the scroll bar changes the view at once, but the rows for the new place may come with
    // later events, hence the settle.
    list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
    settle();
  }

  std::unique_ptr<FilePlayerPageView> view_;
};

TEST_F(FilePlayerPanelTest, TheHeaderCountsTheModesFilesAndAnEmptyListSaysSo) {
  start();
  show();
  EXPECT_EQ(label("filePanelTitle"), shell::trKey("视频") + " · " + shell::trKey("文件列表"));
  EXPECT_EQ(label("filePanelCount"), shell::trParams("@count 个文件", {{"count", "0"}}));
  EXPECT_TRUE(panel()->findChild<QLabel*>("historyEmpty")->isVisible());
  state().playlist.assign(videos("v", 3));
  settle();
  EXPECT_EQ(label("filePanelCount"), shell::trParams("@count 个文件", {{"count", "3"}}));
  EXPECT_FALSE(panel()->findChild<QLabel*>("historyEmpty")->isVisible());
  // A search that finds nothing shows the empty text too.
  QTest::keyClicks(panel()->searchField(), "zzz");
  auto* clear = panel()->searchField()->findChild<QAction*>("historySearchClear");
  // The test waits for the query in the state, not for the text in the field: the list filters by
  // the query, which may follow the keys with a delay.
  ASSERT_TRUE(runUntil([&] { return !state().historySearchQuery.value().isEmpty(); }, milliseconds(50)));
  settle();
  EXPECT_TRUE(clear->isVisible());
  EXPECT_TRUE(panel()->findChild<QLabel*>("historyEmpty")->isVisible());
  // trigger() runs the action without needing the position of its icon in the field.
  clear->trigger();
  settle();
  EXPECT_TRUE(panel()->searchField()->text().isEmpty());
  EXPECT_FALSE(clear->isVisible());
  // All three rows are back, so clearing lifted the filter and did not merely empty the field.
  EXPECT_EQ(builtKeys().size(), 3);
  QTest::mouseClick(panel()->findChild<QToolButton*>("filePanelClear"), Qt::LeftButton);
  // Clearing the list is not finished when the click returns, so the playlist is polled.
  ASSERT_TRUE(runUntil([&] { return state().playlist.empty(); }, milliseconds(10)));
}

TEST_F(FilePlayerPanelTest, RowsAreBuiltNearTheViewAndTheListEndsWithLoadMore) {
  start();
  state().playlist.assign(videos("many", 250));
  state().panelPinned.set(true);
  show();
  // The bounds are loose on purpose: the exact number depends on row and view height. What counts
  // is that it stays far below the 250 records.
  const size_t near = list()->builtCount();
  EXPECT_GT(near, 5u);
  EXPECT_LT(near, 40u) << "only rows near the view are built";
  EXPECT_FALSE(testsupport::grabWidgetPng(view_.get(), "file_player_panel_pinned").isEmpty());
  scrollToEnd();
  EXPECT_EQ(builtKeys().last(), "history-load-more");
  EXPECT_FALSE(testsupport::grabWidgetPng(panel(), "file_player_panel_load_more").isEmpty());
  QWidget* more = row("history-load-more");
  QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
  settle();
  // With 200 of 250 records let in, 50 are still held back, so the list must end with the
  // load-more row again.
  EXPECT_EQ(state().historyVisibleCount.value(), 200);
  scrollToEnd();
  EXPECT_EQ(builtKeys().last(), "history-load-more");
  // Numbering starts at 0, so clip199 is the 200th record and the last one let in. It has a widget
  // because the view is at the end of the list.
  EXPECT_NE(row("video-history-" + path("many/clip199.mp4")), nullptr);
  // A row that stays keeps its widget through a change of the list.
  list()->verticalScrollBar()->setValue(0);
  settle();
  QWidget* first = row("video-history-" + path("many/clip000.mp4"));
  // Removes clip249, which lies beyond the 200 records let in. The list still hears of a change,
  // and the pointer comparison shows that the first row was kept, where equal text alone would
  // also fit a rebuilt row.
  state().playlist.update([](auto& items) { items.pop_back(); });
  settle();
  EXPECT_EQ(row("video-history-" + path("many/clip000.mp4")), first);
}

TEST_F(FilePlayerPanelTest, FoldersGroupTheRowsAndAHeaderFoldsItsGroup) {
  start();
  std::vector<QString> all = videos("a", 3);
  for (const QString& more : videos("b", 2)) all.push_back(more);
  state().playlist.assign(all);
  show(1000, 700);
  panel()->groupChooser()->setCurrentIndex(1);
  // Qt sends activated() only when a user chooses, not on setCurrentIndex(), so the signal is
  // emitted by hand to reach the code behind the chooser.
  emit panel()->groupChooser()->activated(1);
  settle();
  EXPECT_EQ(state().historyGroupMode.value(), FilePlayerHistoryGroupMode::folder);
  // A group's key carries the full folder path, so two folders with the same last name would still
  // have separate keys.
  const QString groupA = "history-group-folder:" + path("a");
  const QString groupB = "history-group-folder:" + path("b");
  EXPECT_EQ(builtKeys(), (QStringList{groupA, "video-history-" + all[0], "video-history-" + all[1], "video-history-" + all[2],
                                      groupB, "video-history-" + all[3], "video-history-" + all[4]}));
  QWidget* header = list()->viewport()->findChild<QWidget*>(groupB);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->findChild<QLabel*>("groupTitle")->toolTip(), path("b"));
  QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
  settle();
  // Seven rows were built: two headers and five records. Folding b takes its two records away and
  // leaves its header, so that the group can be opened again.
  EXPECT_EQ(builtKeys().size(), 5) << "the folded group's records are gone";
  // The header is looked up again because the fold may have replaced its widget, which would leave
  // the old pointer dangling.
  header = list()->viewport()->findChild<QWidget*>(groupB);
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->findChild<QLabel*>("groupIcon")->property("collapsed").toBool());
  EXPECT_FALSE(testsupport::grabWidgetPng(panel(), "file_player_panel_folder_folded").isEmpty());
}

TEST_F(FilePlayerPanelTest, RecordRowsFollowTheirRecords) {
  const QString playable = file("v/a.mp4");
  const QString gone = path("v/gone.mp4");
  start();
  state().playlist.assign({playable, gone});
  // Availability is put into the cache before the page is built, so the row has its "missing" look
  // from the start without waiting for a check of the disk.
  logic_->playlist().setCachedRecordAvailability(gone, false);
  show();
  FilePlayerRecordRow* missing = record(gone);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->subtitle(), shell::trKey("文件不存在") + "  ·  " + gone);
  EXPECT_FALSE(missing->isClickable());
  FilePlayerRecordRow* row = record(playable);
  EXPECT_EQ(row->subtitle(), playable);
  EXPECT_TRUE(row->isClickable());
  EXPECT_EQ(row->toolTip(), QString());

  // A duration that arrives shows without anything else happening.
  channel_.answer("getFileAttribute", EncodableValue("754"));
  // The attribute arrives as text: "754" is 12 * 60 + 34 seconds, shown as 12:34.
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->library().refreshDurationForFile(playable)));
  settle();
  // The same widget must take the new duration; the pointer comparison rules out a row built anew.
  EXPECT_EQ(record(playable), row);
  EXPECT_EQ(row->subtitle(), "12:34  ·  " + playable);
  // A cover written in place (the same file, a new tick) is shown anew.
  const QString cover = logic_->covers().coverFileForPath(playable);
  QImage red(200, 120, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(cover, "JPG"));
  // A reference into the stored metadata, so the writes below reach the record itself. Both fields
  // are set before refresh(), which means the row never sees the new path with the old tick.
  FileRecordMetadata& meta = logic_->playlist().recordMetadataForPath(playable);
  meta.coverPath = cover;
  meta.coverTick = 1;
  meta.refresh();
  settle();
  EXPECT_TRUE(runUntil([&] { return row->coverBox()->hasPicture(); })) << "decoded off the UI thread, then shown";
  EXPECT_FALSE(testsupport::grabWidgetPng(panel(), "file_player_panel_missing_row").isEmpty());
  // The missing file's row does nothing on a click; the other plays.
  QTest::mouseClick(missing, Qt::LeftButton, {}, QPoint(120, 20));
  settle();
  // Nothing has been played in this test, so a count of zero shows that the click on the missing
  // row never reached the player.
  EXPECT_EQ(callCount("playFileByPath"), 0u);
}

TEST_F(FilePlayerPanelTest, TheDeleteMenuFollowsTheOrderAndMovesAnActionUp) {
  const QString a = file("v/a.mp4");
  const QString gone = path("v/gone.mp4");
  start();
  state().playlist.assign({a, gone});
  logic_->playlist().setCachedRecordAvailability(gone, false);
  show();
  // The row is looked up at each opening, since a change of the list could have replaced it.
  // popup() returns at once, where exec() would block the test until the menu closed.
  auto open = [&](const QString& path) {
    QMenu* menu = record(path)->menuButton()->openMenu();
    menu->popup(record(path)->menuButton()->mapToGlobal(QPoint(0, 30)));
    settle();
    return menu;
  };
  QMenu* menu = open(a);
  EXPECT_EQ(state().selectedFilePath.value(), a) << "opening the menu selects the record";
  QWidget* recordItem = menu->findChild<QWidget*>("deleteAction_deleteRecord");
  QWidget* fileItem = menu->findChild<QWidget*>("deleteAction_deleteFile");
  ASSERT_TRUE(recordItem && fileItem);
  EXPECT_GT(fileItem->y(), recordItem->y());
  // The first action carries the tag and has no button to move it up, as there is no place above
  // it; the second has the button.
  EXPECT_NE(recordItem->findChild<QLabel*>("primaryTag"), nullptr);
  EXPECT_EQ(recordItem->findChild<QToolButton*>("moveUp"), nullptr);
  EXPECT_EQ(fileItem->findChild<QLabel*>("label")->text(), shell::trKey("删除文件"));
  EXPECT_FALSE(testsupport::grabWidgetPng(menu, "file_player_delete_menu").isEmpty());
  // The menu may delete itself on closing, so it is watched through a QPointer, and the check
  // after the click accepts a deleted menu as well as a hidden one.
  QPointer<QMenu> first = menu;
  QTest::mouseClick(fileItem->findChild<QToolButton*>("moveUp"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(!first || !first->isVisible());
  EXPECT_EQ(state().deleteActionOrder[0], FilePlayerDeleteAction::deleteFile);
  menu = open(a);
  // The item pointers are fetched again because the earlier ones belong to the menu that has
  // closed.
  recordItem = menu->findChild<QWidget*>("deleteAction_deleteRecord");
  fileItem = menu->findChild<QWidget*>("deleteAction_deleteFile");
  EXPECT_LT(fileItem->y(), recordItem->y());
  EXPECT_NE(fileItem->findChild<QLabel*>("primaryTag"), nullptr);
  EXPECT_NE(recordItem->findChild<QToolButton*>("moveUp"), nullptr);
  EXPECT_FALSE(testsupport::grabWidgetPng(menu, "file_player_delete_menu_moved").isEmpty());
  menu->close();
  settle();
  // For a missing file "删除文件" is greyed but stays as the first; "删除记录" works.
  menu = open(gone);
  // The new order holds for this record too: deleting the file comes first even though it cannot
  // be used here, so the click has to go to the second entry.
  fileItem = menu->findChild<QWidget*>("deleteAction_deleteFile");
  EXPECT_FALSE(fileItem->isEnabled());
  recordItem = menu->findChild<QWidget*>("deleteAction_deleteRecord");
  QTest::mouseClick(recordItem, Qt::LeftButton, {}, QPoint(40, 20));
  // The deletion runs on after the click, so the test waits for the playlist to shrink to the one
  // record that stays.
  ASSERT_TRUE(runUntil([&] { return state().playlist.size() == 1; }, milliseconds(10)));
  EXPECT_EQ(state().playlist[0], a);
}

TEST_F(FilePlayerPanelTest, PictureRowsShowTheirThumbnails) {
  std::vector<QString> pictures;
  for (const auto& [name, colour] : std::vector<std::pair<QString, QColor>>{{"p/blue.jpg", Qt::blue}, {"p/green.png", Qt::green}}) {
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(colour);
    // QImage::save() does not create folders, so the folder must exist before the first picture is
    // written.
    QDir().mkpath(path("p"));
    ASSERT_TRUE(image.save(path(name)));
    pictures.push_back(path(name));
  }
  start();
  // Pictures have a playlist of their own. It and the mode are set before show(), so the page
  // comes up in picture mode.
  state().imagePlaylist.assign(pictures);
  state().contentMode.set(FilePlayerContentMode::image);
  show();
  EXPECT_EQ(label("filePanelTitle"), shell::trKey("图片") + " · " + shell::trKey("文件列表"));
  // The member must be called through this->, because the new local variable named row already
  // hides it within its own initializer.
  auto* row = this->row<FilePlayerRecordRow>("image-history-" + pictures[1]);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(runUntil([&] { return row->coverBox()->hasPicture(); }));
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(120, 20));
  settle();
  // Selecting and showing are two steps: first the path lands in the state, then the viewer holds
  // the picture, and each is waited for separately.
  EXPECT_TRUE(runUntil([&] { return state().selectedImagePath.value() == pictures[1]; }));
  auto* viewer = view_->findChild<FilePlayerPictureArea*>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(runUntil([&] { return viewer->shows() == FilePlayerPictureArea::Shows::picture; }));
  EXPECT_FALSE(testsupport::grabWidgetPng(view_.get(), "file_player_panel_images").isEmpty());
  // The floating panel over the picture area.
  state().panelPinned.set(false);
  settle();
  EXPECT_FALSE(testsupport::grabWidgetPng(view_.get(), "file_player_panel_floating").isEmpty());
}

TEST_F(FilePlayerPanelTest, TheDeleteQuestionsAnswerWithTheirBox) {
  showSnackFrame();
  frame_.resize(900, 600);
  settle();
  struct Row {
    DeleteQuestion question;
    const char* title;
    bool tick;
    const char* button;  // none: a click outside the card
    DeleteAnswer expected;
  };
  // A ticked box counts only together with a yes: the second and the fourth row tick it, then
  // refuse or click beside the card, and both must give {false, false}. The third row shows that a
  // yes without a tick stays a plain yes.
  const std::vector<Row> rows{
      {DeleteQuestion::confirmDelete, "确认删除", true, "agree", {true, true}},
      {DeleteQuestion::confirmDelete, "确认删除", true, "refuse", {false, false}},
      {DeleteQuestion::removeReadOnly, "需要修改文件属性", false, "agree", {true, false}},
      {DeleteQuestion::removeReadOnly, "需要修改文件属性", true, nullptr, {false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    // Empty means that no answer has come yet, which a plain DeleteAnswer could not tell apart
    // from a refusal.
    std::optional<DeleteAnswer> answer;
    // The callback writes to the local variable by reference, so the round must not end before the
    // answer has arrived.
    askDeleteQuestion(row.question, "/rec/a long name.mp4").then([&answer](DeleteAnswer given) { answer = given; });
    QWidget* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      dialog = frame_.findChild<QWidget*>("filePlayerDeleteQuestion");
      return dialog != nullptr && dialog->isVisible();
    }));
    settle();
    EXPECT_EQ(dialog->findChild<QLabel*>("fileName")->text(), "a long name.mp4");
    bool titled = false;
    // The title is looked for among all the labels by its translated text.
    for (QLabel* label : dialog->findChildren<QLabel*>()) titled = titled || label->text() == shell::trKey(row.title);
    EXPECT_TRUE(titled);
    auto* box = dialog->findChild<QCheckBox*>("sessionBox");
    EXPECT_FALSE(box->isChecked()) << "unticked when it opens";
    box->setChecked(row.tick);
    // The order of the conditions matters: the row without a button asks the other question, so
    // the comparison stops before std::string would be built from a null pointer. Only the first
    // row passes all three, which gives one screenshot.
    if (row.question == DeleteQuestion::confirmDelete && row.tick && std::string(row.button) == "agree") {
      EXPECT_FALSE(testsupport::grabWidgetPng(&frame_, "file_player_delete_question").isEmpty());
    }
    if (row.button) {
      QTest::mouseClick(dialog->findChild<QAbstractButton*>(row.button), Qt::LeftButton);
    } else {
      // The dialog spans more than its card, and its corner at (5, 5) lies outside the card, so
      // this is a click on the surroundings.
      QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->confirmed, row.expected.confirmed);
    EXPECT_EQ(answer->boxTicked, row.expected.boxTicked);
    // Lets the answered dialog go before the next round, which looks for its own dialog under the
    // same name.
    settle();
  }
}

}  // namespace
}  // namespace file_player::testing
