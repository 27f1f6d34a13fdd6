// Turning a device's day of cloud recordings into timeline entries: the groups of the
// cloud index, the AOV records and event messages, and the copies cached on disk that
// the index does not list; the merge of entry lists; the category filter; the colours
// and names of file types, categories and devices.
#pragma once

#include <QDate>
#include <QString>
#include <QtGui/qrgb.h>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "widgets/timeline/record_file_timeline.h"

namespace model {
class CloudVideoGroupModel;
class MessageModel;
}  // namespace model

namespace pages::cloud_play {

using Timeline = std::vector<widgets::RecordFileTimeline>;

// What the entries need of the cache: the path of a cached copy (none when there is
// none) and the copy's "duration" attribute (none when absent).
struct CachedCopies {
  std::function<QCoro::Task<std::optional<std::string>>(std::string fileName)> cachedPath;
  std::function<QCoro::Task<std::optional<std::string>>(std::string path)> durationAttribute;
};

// A start or end up to 172800 is a second of `day` already (negative: before its
// midnight; above 86400: past its end); a larger one is epoch seconds: the local clock
// second within `day`, the seconds before its start as a negative value, or 86400 plus
// the seconds after its end.
int64_t secondOfDayFrom(int64_t value, const QDate& day);
// The three-digit base-2 code of a file type (4 gives "100").
std::string fileTypeCode(int fileType);
// "yyyyMMddHHmmss_ttt.kq" (".mp4" for AOV) of a start within the day, or a negative one
// within the day before (named by that day); none for a start outside the two.
std::optional<std::string> groupTimelineFileName(const QDate& day, int64_t secondOfDay, int fileType, bool isAov);

// One entry per group, in list order: first the groups of the day before's list (times
// of that day) that run into the day, then the day's own. A group that began the day
// before starts at a negative second (its part within the day is what the timeline
// shows and a click plays); a group of the day's list wholly outside it is skipped (and
// logged) so that the rest of the day still shows.
QCoro::Task<Timeline> groupTimelineEntries(std::vector<std::shared_ptr<model::CloudVideoGroupModel>> groups, QDate day,
                                           CachedCopies cache,
                                           std::vector<std::shared_ptr<model::CloudVideoGroupModel>> dayBefore = {});
// One entry per playable or picture-only message, in list order.
QCoro::Task<Timeline> messageTimelineEntries(std::vector<std::shared_ptr<model::MessageModel>> messages, QDate day,
                                             CachedCopies cache);
// Entries of the first list, then the second; a later entry of the same name and kind
// replaces the earlier at its place. Sorted by start.
Timeline mergeTimelineFiles(const Timeline& first, const Timeline& second);
// Adds the cached files directly inside `folder` that no entry names
// ("yyyyMMddHHmmss_ttt.kq", or ".mp4" for low-power devices and days with messages).
// A missing folder leaves the entries as they are.
QCoro::Task<Timeline> getCloudLocalFiles(QString folder, Timeline entries, bool lowPower, bool dayHasMessages,
                                         CachedCopies cache);

// The filter category: 4 for picture-only entries, else the entry's category.
int filterCategoryOf(const widgets::RecordFileTimeline& entry);
bool isCategoryVisible(const std::set<int>& visible, bool showImageMessages, int category);
Timeline filterTimeline(const Timeline& entries, const std::set<int>& visible, bool showImageMessages);
// The visible set after a legend tap on a category other than 4 (an emptied set shows
// everything again, 4 only while picture messages are shown).
std::set<int> toggledCategories(std::set<int> visible, bool showImageMessages, int category);
// The visible set after picture messages are shown or hidden.
std::set<int> categoriesWithImageMessages(std::set<int> visible, bool show);

QRgb fileTypeColor(int fileType);
QRgb cloudReplayCategoryColor(int category);
QString cloudReplayCategoryName(int category);
// The palette colour of a colour slot (index modulo 6).
QRgb deviceColorForIndex(int index);

}  // namespace pages::cloud_play
