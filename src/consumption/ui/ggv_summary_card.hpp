#pragma once
// The card "GGV · Ergebnis der Vorplanung" of a result with shared building
// supply. The figures follow with the shared supply screens; until then it
// shows its title.
#include <QWidget>

#include "document/json.hpp"

namespace vantero {

class GgvSummaryCard final : public QWidget {
    Q_OBJECT
public:
    explicit GgvSummaryCard(const Json& result, QWidget* parent = nullptr);
};

}  // namespace vantero
