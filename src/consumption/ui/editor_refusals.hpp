#pragma once
// The refusals of the consumption editors: the sentence of the last write
// a control made that the lenient check refused, shown at that control.
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"

class QLabel;
class QObject;

namespace vantero {

class FieldList;

struct Refusal {
    QString sentence;
    // The field of a field list that made the refused change.
    std::string field;
};
using Refusals = std::map<std::string, Refusal>;

// The first key whose value differs between the two objects, or "".
std::string changedKey(const Json& before, const Json& after);

// Puts each refusal at its control: a field list's at the field that made
// the change (a drop-down's in the list's line); any other in the
// control's own line.
void showRefusals(const Refusals& refusals, const std::map<std::string, QLabel*>& lines,
                  const std::vector<std::pair<std::string, FieldList*>>& lists);

// Runs write, which throws its refusal. False when owner was taken away
// meanwhile; otherwise the refusal of control is the sentence (kept for
// the field where after differs from before) or cleared on success.
bool runCheckedWrite(QObject* owner, Refusals& refusals, const std::string& control, const Json& before,
                     const Json& after, const std::function<void()>& write);

// The text of a control's line, or "" when it shows none.
QString refusalLine(const std::map<std::string, QLabel*>& lines, const std::string& control);

}  // namespace vantero
