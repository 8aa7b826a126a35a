/*
 * Compares the settings store's write-status version with the last one seen on every `Update`, and
 * turns a change into a log line and a player notice, chosen by whether the last write error is
 * empty. Notices raised on the start-up screen queue in `waiting_` until `Update` finds another
 * scene.
 */
#include "app/store_watch.h"

#include <algorithm>

#include "app/preload_scene.h"
#include "services/app_context.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "services/text_id.h"

namespace hd {


void StoreWatch::Start() {
    store_ = engine().settings();
    if (!startupDamage.empty()) Notify(TextId::DamagedDataNotice);
    if (!store_) return;
    // Read before the error text: a change arriving between the two calls still differs from
    // `seenVersion_`, so `Update` reports it.
    seenVersion_ = store_->WriteStatusVersion();
    // A store that could not be opened fails every save from the start.
    if (std::string error = store_->LastWriteError(); !error.empty()) Report(error);
}

void StoreWatch::Update(float) {
    if (!waiting_.empty() && engine().sceneName() != kPreloadScene) {
        for (TextId text : waiting_) AppContext::Of(engine()).ShowNotice(AppContext::Of(engine()).Text(text));
        waiting_.clear();
    }
    if (!store_) return;
    const std::uint64_t version = store_->WriteStatusVersion();
    if (version == seenVersion_) return;
    seenVersion_ = version;
    Report(store_->LastWriteError());
}

void StoreWatch::Report(const std::string& writeError) {
    if (writeError.empty()) {
        engine().log().Write("saving works again");
        Notify(TextId::SaveWorksNotice);
    } else {
        engine().log().Error("progress could not be saved: " + writeError);
        Notify(TextId::SaveFailedNotice);
    }
}

void StoreWatch::Notify(TextId text) {
    if (engine().sceneName() == kPreloadScene)
        waiting_.push_back(text);
    else
        AppContext::Of(engine()).ShowNotice(AppContext::Of(engine()).Text(text));
}

}  // namespace hd
