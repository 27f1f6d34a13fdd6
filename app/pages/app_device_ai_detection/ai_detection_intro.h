// The introductions of the V2 AI detections: what each does, its feature chips, a
// sample alarm notification, usage scenes and, for packages, placement notes; the
// dialog that shows them. The content is a fixed table per kind, translated each time
// the dialog opens; a picture that cannot be loaded gives way to its stand-in.
#pragma once

#include <QString>
#include <vector>

#include "pages/app_device_ai_detection/ai_detection_catalogue.h"

class QDialog;
class QWidget;

namespace pages::ai_detection_intro {

struct AiDetectionIntroFeature {
  QString title;
  QString subtitle;
  QString asset;  // "icons/…" or empty
};

struct AiDetectionIntroScene {
  QString title;
  QString asset;
};

struct AiDetectionIntroNote {
  QString title;
  QString description;
  QString asset;
};

struct AiDetectionIntroData {
  QString title;
  QString description;
  std::vector<AiDetectionIntroFeature> features;
  QString heroAsset;
  QString notificationTitle;
  QString notificationDescription;
  QString notificationAsset;
  std::vector<AiDetectionIntroScene> scenes;
  std::vector<AiDetectionIntroNote> notes;
};

// Whether the detail header offers the introduction: V2 vehicle, pet, package and area.
bool offersIntroduction(const DesktopAiDetectionItem& item);

std::vector<AiDetectionIntroFeature> _commonIntroFeatures();
// The content of the entry's kind (translated); the fallback for the kinds without one.
AiDetectionIntroData _introDataForItem(const DesktopAiDetectionItem& item);

QWidget* _buildIntroTitleWithBackground(const AiDetectionIntroData& data);
QWidget* _buildIntroNotificationCard(const AiDetectionIntroData& data);
QWidget* _buildIntroSceneCard(const AiDetectionIntroScene& scene);
QWidget* _buildIntroFeatureChip(const AiDetectionIntroFeature& feature);
QWidget* _buildIntroNote(const AiDetectionIntroNote& note);

// The dialog for the entry (modal, one "确定"); the caller opens it.
QDialog* buildDetectionIntroDialog(const DesktopAiDetectionItem& item, QWidget* parent);
// Opens the dialog over the active window and returns at once.
void _showDetectionIntroDialog(const DesktopAiDetectionItem& item);

}  // namespace pages::ai_detection_intro
