#pragma once
// "Fotos und Notizen" of a walkthrough page: the buttons that add photos,
// voice notes, documents and the page sketch, and one card per original of
// the page with its thumbnail.
#include <QFrame>
#include <QImage>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "site_survey/ui/survey_walkthrough_state.hpp"

namespace vantero {

// Card thumbnails by SHA-256: each original is read, checked and decoded
// at 160 px width once per screen, on the store's thread.
class SurveyThumbnailCache {
public:
    enum class Kind { Loading, Ready, Unreadable, Undecodable };
    struct Entry {
        Kind kind = Kind::Loading;
        QImage image;
    };
    // The entry of the hash; starts the read when it is new and calls
    // changed on the main thread once it is there.
    const Entry& thumbnail(const std::shared_ptr<SurveyWalkthroughState>& state, const std::string& sha256);
    std::function<void()> changed;
    // Raised whenever an entry arrived.
    int generation() const { return generation_; }
    int reads() const { return reads_; }
    // Some read has not answered yet.
    bool loading() const;

private:
    std::map<std::string, Entry> entries_;
    int generation_ = 0;
    int reads_ = 0;
};

// 160 px wide (smaller pictures keep their size); null when undecodable.
QImage decodeSurveyThumbnail(const std::string& bytes);

// The records shown on the page now open: all on "media", else those of
// its section (and on "roof" of the selected sheet).
std::vector<Json> shownSurveyMedia(const SurveyWalkthroughState& state);

// Starts an action through the screen's runner.
using SurveyActionStarter = std::function<void(std::function<void(SurveyDone finish)> action)>;

QFrame* buildPhotosAndNotesSection(const std::shared_ptr<SurveyWalkthroughState>& state,
                                   SurveyThumbnailCache& thumbnails, const SurveyActionStarter& run,
                                   QWidget* parent = nullptr);

// What the section shows, to rebuild it only when that changed.
std::string photosAndNotesKey(const SurveyWalkthroughState& state, const SurveyThumbnailCache& thumbnails);

}  // namespace vantero
