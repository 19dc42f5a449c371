#pragma once
// The edit of one field, from its first keystroke to its end (Enter, Tab,
// focus leaving): the edit watch judges the keystrokes stored on the way
// as one edit when it ends, against the project as it was when it began.
// Main thread only; at most one edit is open at a time.
#include <cstdint>
#include <functional>

namespace vantero {

enum class FieldEditSpanEvent { Begins, Ends, Dropped };

// Opens field's edit; an open edit of another field ends first.
void beginFieldEditSpan(const void* field);
// Ends field's edit when it is the open one.
void endFieldEditSpan(const void* field);
// A field that goes away while its edit is open: its keystrokes are judged
// as they stand, nothing is put back.
void dropFieldEditSpan(const void* field);
// Ends whichever edit is open.
void endOpenFieldEditSpan();
bool fieldEditSpanOpen();
// The field whose edit is open, or null.
const void* openFieldEditSpan();

// While one lives, the open edit's field is storing what was typed.
class FieldEditSpanReport {
public:
    explicit FieldEditSpanReport(const void* field);
    ~FieldEditSpanReport();
    FieldEditSpanReport(const FieldEditSpanReport&) = delete;
    FieldEditSpanReport& operator=(const FieldEditSpanReport&) = delete;

private:
    bool counted_ = false;
};
// True while the open edit's field stores a value.
bool fieldEditSpanReporting();

std::uint64_t addFieldEditSpanListener(std::function<void(FieldEditSpanEvent)> listener);
void removeFieldEditSpanListener(std::uint64_t id);

}  // namespace vantero
