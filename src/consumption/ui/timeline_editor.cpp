#include "consumption/ui/timeline_editor.hpp"

namespace vantero {

TimelineEditor::TimelineEditor(FormHost& host, QWidget* parent)
    : PendingFormCard(host, QStringLiteral("Viertelstundenmodell"), parent) {}

}  // namespace vantero
