// The provider interfaces that nothing on the desktop looks up. Each has an inert
// implementation registered so that the registration set is complete and a lookup
// succeeds; none exposes an operation.
#pragma once

#include "model/interface/change_notifier.h"

namespace model {

#define MODEL_INERT_PROVIDERS(X)                                                                           \
  X(IMessageImageProvider) X(IAppleProvider) X(IAndroidPayProvider) X(IWeChatProvider) X(IFacebookProvider) \
  X(IFilePlayerProvider) X(ILivePlayerProvider) X(ICardPlayerProvider) X(INetworkPlayerProvider)           \
  X(IAlbumProvider) X(IMeiQiaProvider) X(IAppvoiceProvider) X(IVideoPlayerProvider) X(IBeiZiProvider)       \
  X(IAndroidUpdateProvider) X(IOneKeyLoginProvider) X(ILineLoginProvider) X(ITemperatureProvider)         \
  X(IBeiZiOhosProvider) X(IDogActionProvider) X(IHuaweiLoginProvider)

#define MODEL_DECLARE_INERT(Name)                        \
  class Name {                                           \
   public:                                               \
    static constexpr const char* kTypeName = #Name;      \
    virtual ~Name() = default;                           \
  };
MODEL_INERT_PROVIDERS(MODEL_DECLARE_INERT)
#undef MODEL_DECLARE_INERT

// A change notifier without operations.
class IBirdTrainingProvider : public ChangeNotifier {
 public:
  static constexpr const char* kTypeName = "IBirdTrainingProvider";
  virtual ~IBirdTrainingProvider() = default;
};

}  // namespace model
