#pragma once
#include <QFrame>

class QLabel;

namespace vantero {

class BackgroundJobRegistry;

// The running exports' progress text with "Export abbrechen"; hidden while
// no export runs.
class ExportProgressBanner final : public QFrame {
    Q_OBJECT
public:
    explicit ExportProgressBanner(BackgroundJobRegistry& registry, QWidget* parent = nullptr);
    ~ExportProgressBanner() override;
    void refresh();

private:
    BackgroundJobRegistry& registry_;
    std::uint64_t listener_ = 0;
    QLabel* text_ = nullptr;
};

}  // namespace vantero
