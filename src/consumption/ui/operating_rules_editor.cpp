#include "consumption/ui/operating_rules_editor.hpp"

namespace vantero {

OperatingRulesEditor::OperatingRulesEditor(FormHost& host, QWidget* parent)
    : PendingFormCard(host, QStringLiteral("Betriebsregeln"), parent) {}

}  // namespace vantero
