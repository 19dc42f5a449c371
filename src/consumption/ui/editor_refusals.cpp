/*
 * Turns refused writes into sentences kept per control and puts them on screen. runCheckedWrite
 * catches what a write throws and stores it in the caller's map, with changedKey naming the field
 * it belongs to. showRefusals later spreads that map over the field lists and label lines, and
 * refusalLine reads a shown line back. No state is held here between calls; the map and the
 * widgets are passed in each time.
 */
#include "consumption/ui/editor_refusals.hpp"

#include <QLabel>
#include <QPointer>
#include <exception>

#include "document/error_sentence.hpp"

#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"

namespace vantero {

// Walks only the keys of after, so a key that was dropped from it is not reported; of several
// changes the first in iteration order counts.
std::string changedKey(const Json& before, const Json& after) {
    if (!after.is_object()) return {};
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!jsonEquals(it.value(), jsonAt(before, it.key()))) return it.key();
    }
    return {};
}

void showRefusals(const Refusals& refusals, const std::map<std::string, QLabel*>& lines,
                  const std::vector<std::pair<std::string, FieldList*>>& lists) {
    std::map<std::string, QString> texts;
    for (const auto& [control, refusal] : refusals) texts[control] = refusal.sentence;
    for (const auto& [control, list] : lists) {
        const auto it = refusals.find(control);
        const Refusal none;
        const Refusal& refusal = it == refusals.end() ? none : it->second;
        const Json& shown = list->values();
        for (auto entry = shown.begin(); shown.is_object() && entry != shown.end(); ++entry) {
            // Fields other than the refused one get an empty text, so a sentence from an earlier
            // refusal does not stay behind.
            list->setFieldError(entry.key(), entry.key() == refusal.field ? refusal.sentence : QString());
        }
        // The number field already carries the sentence, so the list's own line is emptied instead
        // of repeating it.
        if (qobject_cast<GermanNumberField*>(list->control(refusal.field))) {
            texts[control].clear();
        } else {
            texts[control] = list->labelledSentence(texts[control]);
        }
    }
    for (const auto& [control, line] : lines) {
        // For a control without a refusal, operator[] yields an empty text, so its line is updated
        // as well.
        const QString& text = texts[control];
        showRefusal(line, text);
    }
}

bool runCheckedWrite(QObject* owner, Refusals& refusals, const std::string& control, const Json& before,
                     const Json& after, const std::function<void()>& write) {
    const QPointer<QObject> self(owner);
    QString refusal;
    try {
        write();
    } catch (const std::exception& error) {
        refusal = QString::fromStdString(errorSentence(error));
    }
    // The notification of the write may have taken the editor away.
    if (!self) return false;
    if (refusal.isEmpty()) {
        refusals.erase(control);
    } else {
        refusals[control] = {refusal, changedKey(before, after)};
    }
    return true;
}

QString refusalLine(const std::map<std::string, QLabel*>& lines, const std::string& control) {
    const auto it = lines.find(control);
    return it == lines.end() ? QString() : shownRefusal(it->second);
}

}  // namespace vantero
