// The two questions before a file leaves the disk: the confirmation ("确认删除") and
// the read-only one ("需要修改文件属性"). Each shows the file's name (semi-bold, at most
// two lines), a box "until the app is closed" unticked at first, a text button that
// refuses and a raised one that agrees; a click outside refuses.
#pragma once

#include <QCoroTask>
#include <QString>

#include "file_player/file_player_needs.h"

namespace file_player {

QCoro::Task<DeleteAnswer> askDeleteQuestion(DeleteQuestion question, QString path);

}  // namespace file_player
