#pragma once
// One system surface as a flat plan: modules filled in their string's colour
// and numbered, for the string design screen.
#include <QSizeF>

#include "document/json.hpp"

class QPainter;

namespace vantero {

class StringPlanPainter {
public:
    // surface: {polygon, modules} in roof-plane metres; strings: the string
    // records of this surface.
    StringPlanPainter(Json surface, Json strings) : surface_(std::move(surface)), strings_(std::move(strings)) {}
    void paint(QPainter& painter, const QSizeF& canvas) const;

private:
    Json surface_;
    Json strings_;
};

}  // namespace vantero
