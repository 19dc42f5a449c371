#pragma once
// The cards of a result with shared building supply: allocation, the
// operator's economics, the participants and the open preconditions. It
// only shows; it edits nothing.
#include <QWidget>

#include "document/json.hpp"

namespace vantero {

class GgvSummaryCard final : public QWidget {
    Q_OBJECT
public:
    explicit GgvSummaryCard(const Json& result, QWidget* parent = nullptr);
    // Every text the cards show, top to bottom (tests and the screen reader).
    QStringList texts() const;
};

}  // namespace vantero
