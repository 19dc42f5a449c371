/*
 * Keeps one process-wide record of the field whose edit is open, how many reports are storing for
 * it, and the listeners. Opening another field closes the open one first, so listeners hear Ends
 * before the new Begins, and the record is updated before they are told.
 */
#include "shell/field_edit_span.hpp"

#include <map>

namespace vantero {
namespace {

struct FieldEditSpans {
    const void* open = nullptr;
    int reporting = 0;
    // Ids start at 1 and grow, so the map tells listeners in the order they were added.
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::function<void(FieldEditSpanEvent)>> listeners;
};

FieldEditSpans& fieldEditSpans() {
    static FieldEditSpans spans;
    return spans;
}

void tellFieldEditSpanListeners(FieldEditSpanEvent event) {
    // A listener may add or remove listeners while it runs.
    const auto snapshot = fieldEditSpans().listeners;
    // The copy keeps the loop valid when a listener changes the map. One removed midway is skipped
    // by the lookup; one added midway first hears a later event.
    for (const auto& [id, listener] : snapshot) {
        if (fieldEditSpans().listeners.count(id) != 0) listener(event);
    }
}

void closeFieldEditSpan(FieldEditSpanEvent event) {
    FieldEditSpans& spans = fieldEditSpans();
    if (spans.open == nullptr) return;
    // Cleared before the listeners run, so they find no edit open and a nested close returns at
    // once.
    spans.open = nullptr;
    spans.reporting = 0;
    tellFieldEditSpanListeners(event);
}

}  // namespace

void beginFieldEditSpan(const void* field) {
    FieldEditSpans& spans = fieldEditSpans();
    if (spans.open == field) return;
    closeFieldEditSpan(FieldEditSpanEvent::Ends);
    spans.open = field;
    tellFieldEditSpanListeners(FieldEditSpanEvent::Begins);
}

void endFieldEditSpan(const void* field) {
    if (fieldEditSpans().open == field) closeFieldEditSpan(FieldEditSpanEvent::Ends);
}

void dropFieldEditSpan(const void* field) {
    if (fieldEditSpans().open == field) closeFieldEditSpan(FieldEditSpanEvent::Dropped);
}

void endOpenFieldEditSpan() { closeFieldEditSpan(FieldEditSpanEvent::Ends); }

bool fieldEditSpanOpen() { return fieldEditSpans().open != nullptr; }

const void* openFieldEditSpan() { return fieldEditSpans().open; }

FieldEditSpanReport::FieldEditSpanReport(const void* field) {
    FieldEditSpans& spans = fieldEditSpans();
    if (spans.open != nullptr && spans.open == field) {
        ++spans.reporting;
        counted_ = true;
    }
}

FieldEditSpanReport::~FieldEditSpanReport() {
    FieldEditSpans& spans = fieldEditSpans();
    // A close sets the count to 0 while reports may still live; without the test their ends would
    // take it below 0.
    if (counted_ && spans.reporting > 0) --spans.reporting;
}

bool fieldEditSpanReporting() { return fieldEditSpans().reporting > 0; }

std::uint64_t addFieldEditSpanListener(std::function<void(FieldEditSpanEvent)> listener) {
    FieldEditSpans& spans = fieldEditSpans();
    const std::uint64_t id = spans.nextId++;
    spans.listeners.emplace(id, std::move(listener));
    return id;
}

void removeFieldEditSpanListener(std::uint64_t id) { fieldEditSpans().listeners.erase(id); }

}  // namespace vantero
