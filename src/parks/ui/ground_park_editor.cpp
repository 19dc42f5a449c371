// The frame of the ground park form: dialog, buttons, the operations of
// the form and its inputs. The content is laid out in
// ground_park_editor_content.cpp.
#include "parks/ui/ground_park_editor.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>
#include <cstdint>

#include "design/electrician_plan_defaults.hpp"
#include "design/ui/cable_editor_dialog.hpp"
#include "document/clock.hpp"
#include "document/error_sentence.hpp"
#include "document/format_error.hpp"
#include "parks/market_profile_csv.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/outcome_view.hpp"
#include "shell/page_place.hpp"

namespace vantero {
namespace {

// Line fields take this as their fixed width, as do the boxes around the choices. The choice texts
// are cut to 40 px less, so they fit beside the arrow.
constexpr int kInputWidth = 290;
// Thrown by the undo action in removeSaid once the working copies no longer equal the state right
// after the removal.
constexpr const char* kRemovalUndoStale =
    "Die Parkplanung wurde seither geändert. „Rückgängig“ ist nicht mehr möglich.";
constexpr int kContentWidth = 1000;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The stored fraction as shown; the number field does not show the binary
// rest of 0.07 × 100 (7.000000000000001).
Json scaledForDisplay(const Json& value, double scale) {
    // Only numbers are scaled, so a null or a text comes back as it is. With scale 1 the value is
    // returned without the detour over a double, which keeps an integer an integer.
    if (!value.is_number() || scale == 1.0) return value;
    return Json(readNumber(value) * scale);
}

}  // namespace

// Sets up the fixed frame, the scroll area above the button row, and then calls rebuild(), which
// finds content_ still null and so builds the content for the first time. Steps that use scroll_
// or the cable editor need this setup before them.
GroundParkEditor::GroundParkEditor(const Json& project, std::int64_t editRevision, QWidget* parent)
    : QDialog(parent), state_(project, editRevision), alive_(std::make_shared<bool>(true)) {
    setWindowTitle(QStringLiteral("Elektrische Infrastruktur & Vermarktung"));
    setObjectName(QStringLiteral("groundParkEditor"));
    setModal(true);
    // The default cable editor, held as a function so that setCableEditor can replace it before
    // editParkCable calls it.
    cableEditor_ = [](const Json& cable, QWidget* parentWidget) {
        return CableEditorDialog::editCable(cable, parentWidget);
    };
    auto* layout = new QVBoxLayout(this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QWidget* window = parent ? parent->window() : nullptr;
    // The height comes from the opener's window, without one from the primary screen, and without
    // a screen from 900. The scroll area takes 73 % of it, so a window of 1000 px gives 730 px.
    const int windowHeight = window ? window->height()
                                    : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableSize().height() : 900);
    // The width reserves room for the vertical bar. Without that the bar would cover content,
    // which could not be scrolled sideways because the horizontal bar is off.
    scroll_->setFixedSize(kContentWidth + scroll_->verticalScrollBar()->sizeHint().width() + 4,
                          static_cast<int>(std::lround(windowHeight * 0.73)));
    layout->addWidget(scroll_);
    auto* buttons = new QHBoxLayout;
    // The dialog's notices ("Rückgängig" of a removal) stand beside its buttons.
    addDialogNoticeArea(buttons, this);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    save_ = new QPushButton(QStringLiteral("Parkplanung übernehmen"), this);
    save_->setObjectName(QStringLiteral("park-save"));
    setAcceptingButton(save_);
    // Push buttons in a dialog are auto-default, so a focused Abbrechen would otherwise take over
    // the Enter key from the accepting button.
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { submitGroundParkForm(); });
    rebuild();
}

// Tells operations still waiting in a nested dialog that this object is gone. They hold a weak_ptr
// to the flag and test it before touching any member.
GroundParkEditor::~GroundParkEditor() { *alive_ = false; }

// Blocks until the dialog closes. The result is filled by submitGroundParkForm before it accepts,
// so an accepted dialog carries a project and a cancelled one gives nothing.
std::optional<Json> GroundParkEditor::editGroundPark(const Json& project, std::int64_t editRevision, QWidget* parent) {
    GroundParkEditor dialog(project, editRevision, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.result();
}

// Exceptions end here and do not reach Qt's event loop. On failure the text is set first and the
// form rebuilt afterwards, so the error box already shows it when the caller goes on to
// showRefusal().
bool GroundParkEditor::guarded(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& failure) {
        state_.setErrorText(errorSentence(failure));
    } catch (...) {
        state_.setErrorText("Unbekannter Fehler.");
    }
    rebuild();
    return false;
}

// The way for edits into the working copies: first the limits are asked, then the change is
// stored, then the form follows. The change is handed to two state calls, so it must give the same
// outcome when run again and must not move out of what it captured.
void GroundParkEditor::updateParkFormState(const std::function<void(Json& park, Json& electrical)>& change,
                                           const QString& field) {
    std::string refused;
    if (!guarded([&] { refused = state_.limitRefusal(change); })) return showRefusal();
    if (!refused.empty()) {
        const auto shown = fields_.find(field);
        if (shown != fields_.end()) {
            // Keeps the field's text together with the sentence. The field's refresher shows the
            // sentence while the text is still the same: "500" refused stays marked, and "50"
            // typed afterwards drops the mark. With nothing stored, refreshing the inputs in place
            // is enough.
            fieldRefusals_[field] = {shown->second->text(), qt(refused)};
            refreshContent();
            return;
        }
        state_.setErrorText(refused);
        rebuild();
        return showRefusal();
    }
    // The limits now accept the change, so an older refusal at this field must not outlive it.
    // Without a field name this erases nothing.
    fieldRefusals_.erase(field);
    // A failed update has already rebuilt the form inside guarded(), so only success rebuilds
    // here.
    if (guarded([&] { state_.update(change); })) rebuild();
}

// Takes copies before and after the change. The earlier pair is what the undo restores, the later
// pair is how it recognises that nothing else was edited in between.
void GroundParkEditor::removeSaid(const QString& said, const std::function<void(Json& park, Json& electrical)>& change) {
    const Json parkBefore = deepCopyJson(state_.park());
    const Json electricalBefore = deepCopyJson(state_.electrical());
    updateParkFormState(change);
    // A removal refused changed nothing and says only its refusal.
    if (jsonEquals(parkBefore, state_.park()) && jsonEquals(electricalBefore, state_.electrical())) return;
    const Json parkAfter = deepCopyJson(state_.park());
    const Json electricalAfter = deepCopyJson(state_.electrical());
    // The notice's functions can run after the dialog is destroyed. The QPointer is null by then,
    // and unchangedSince answers false instead of reading a dead object.
    const QPointer<GroundParkEditor> self(this);
    const auto unchangedSince = [self, parkAfter, electricalAfter] {
        return self && jsonEquals(self->state_.park(), parkAfter) && jsonEquals(self->state_.electrical(), electricalAfter);
    };
    showUndoSnackBar(
        this, said, QStringLiteral("Rückgängig"),
        [self, unchangedSince, parkBefore, electricalBefore] {
            // Asked again at the click, since the park may have changed while the notice stood. It
            // also covers a destroyed dialog, so self may be used below.
            if (!unchangedSince()) throw FormatError(kRemovalUndoStale);
            self->updateParkFormState([&](Json& park, Json& electrical) {
                park = parkBefore;
                electrical = electricalBefore;
            });
        },
        unchangedSince);
}

// Rebuilds whether or not the switch was accepted, and before showRefusal(), because the rebuild
// is what puts the error text into the box that is then scrolled to.
void GroundParkEditor::setParkInputReview(bool on) {
    const bool set = state_.setParkInputReview(on);
    rebuild();
    if (!set) showRefusal();
}

// The preview must succeed before the dialog closes. If it throws, the dialog stays open with the
// error in view and the inputs kept.
void GroundParkEditor::submitGroundParkForm() {
    if (!guarded([&] { result_ = state_.preview(); })) return showRefusal();
    accept();
}

// Edits a copy of the cable at index, or a new record with a fresh id when there is no index. The
// working copies change only after the editor returned a cable, and a position outside the list
// ends as an error text.
void GroundParkEditor::editParkCable(std::optional<std::size_t> index) {
    Json cable;
    if (!guarded([&] {
            const Json& cables = jsonAt(state_.electrical(), "cables");
            cable = index ? deepCopyJson(cables.at(*index)) : newCableRecord(newShortId());
        })) {
        return showRefusal();
    }
    // The cable editor may run its own event loop, in which this dialog can be destroyed. The flag
    // is therefore taken before the call and tested before any member is used again.
    const std::weak_ptr<bool> alive = alive_;
    const std::optional<Json> edited = cableEditor_(cable, this);
    if (alive.expired() || !*alive.lock() || !edited) return;
    updateParkFormState([&](Json&, Json& electrical) {
        // A park without cables may hold no array yet, so one is created before the new cable is
        // appended.
        if (!electrical["cables"].is_array()) electrical["cables"] = Json::array();
        if (index) {
            electrical["cables"][*index] = *edited;
        } else {
            electrical["cables"].push_back(*edited);
        }
    });
}

// Name and bytes are produced before the save dialog opens, so a profile that cannot be written is
// reported without first asking for a file.
void GroundParkEditor::exportMarketProfileCsv() {
    std::string name;
    std::string bytes;
    if (!guarded([&] {
            const Json& market = jsonAt(state_.park(), "market");
            name = marketProfileFileName(market);
            const Json& prices = jsonAt(market, "pricesCt");
            // The second argument is true when the market has no price array or an empty one.
            bytes = writeMarketProfileCsv(market, !prices.is_array() || prices.empty());
        })) {
        return showRefusal();
    }
    const std::weak_ptr<bool> alive = alive_;
    try {
        saveBytesWithDialog(this, qt(name), bytes, QStringLiteral("text/csv"));
    } catch (const std::exception& failure) {
        // The save dialog may outlast this object, so the failure is dropped when nobody is left
        // to show it.
        if (alive.expired()) return;
        state_.setErrorText(errorSentence(failure));
        rebuild();
        showRefusal();
    }
}

// Pick, read, store, in that order. A file that cannot be read leaves the present market
// untouched, since the record is replaced only once the whole profile was parsed.
void GroundParkEditor::importMarketProfileCsv() {
    const std::weak_ptr<bool> alive = alive_;
    std::optional<std::string> text;
    try {
        text = pickTextFile(this, {QStringLiteral("csv")}, static_cast<qint64>(kMarketCsvMaxBytes),
                            QStringLiteral("Stundenpreise und Einspeisegrenzen"));
    } catch (const std::exception& failure) {
        if (alive.expired()) return;
        state_.setErrorText(errorSentence(failure));
        rebuild();
        return showRefusal();
    }
    // No text means the choice was cancelled, which changes nothing and is no error.
    if (!text || alive.expired()) return;
    Json profile;
    if (!guarded([&] { profile = readMarketProfileCsv(*text, jsonAt(state_.park(), "market")); })) return showRefusal();
    if (!guarded([&] { state_.update([&](Json& park, Json&) { park["market"] = std::move(profile); }); })) {
        return showRefusal();
    }
    rebuild();
}

// Runs at the end of each refreshContent(), so the box follows the state's error text and hides
// once that is gone. The text is set only when it differs.
void GroundParkEditor::showError() {
    const std::optional<std::string>& error = state_.errorText();
    error_->setVisible(error.has_value());
    const QString text = error ? qt(*error) : QString();
    if (error_->text() != text) error_->setText(text);
}

void GroundParkEditor::showRefusal() {
    if (state_.errorText()) showInView(error_);
}

// Compares the key of the present structure with the one the widgets were built for. If they are
// equal the existing widgets are refreshed, so focus and cursor survive typing; otherwise the
// content is built anew and builds_ counts it.
void GroundParkEditor::rebuild() {
    // A rebuilt content (its structure changed) keeps the place it is read at.
    const KeepPagePlace place(scroll_->viewport());
    Json key = structureKey();
    if (content_ == nullptr || !jsonEquals(key, builtKey_)) {
        builtKey_ = std::move(key);
        buildContent();
        ++builds_;
    }
    refreshContent();
}

// Runs the functions the add methods registered, each bringing its own input up to date from the
// working copies.
void GroundParkEditor::refreshContent() {
    for (const auto& refresh : refreshers_) refresh();
    showError();
}

namespace {

// Counts and years typed as "3" are stored as 3, not 3.0, so lists and the
// stored project show them as typed.
Json wholeAsInteger(const Json& value) {
    // 3.0 becomes 3, while 3.5, infinities and non-floats pass unchanged. The bound of 9.0e15 lies
    // just under 2^53, up to which a double holds each whole number exactly.
    if (!value.is_number_float()) return value;
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15) return value;
    return Json(static_cast<std::int64_t>(number));
}

}  // namespace

// The scale is shown value over stored value: with 100, a typed 7 is stored as 0.07 and shown as 7
// again.
void GroundParkEditor::addField(FlowLayout* flow, RecordRef record, const std::string& key,
                                std::function<QString()> label, const QString& identity, bool number, double scale) {
    addLineField(flow, std::move(record), key, std::move(label), identity, number, scale, false);
}

// Stored as text, hence no number mode and scale 1. The label is wrapped in a function so that it
// is worked out afresh at each refresh.
void GroundParkEditor::addDateField(FlowLayout* flow, RecordRef record, const std::string& key,
                                    std::function<QString()> label, const QString& identity) {
    addLineField(flow, std::move(record), key,
                 [label = std::move(label)] {
                     return QString::fromStdString(dateFieldLabel(label().toStdString(), DateKind::Day));
                 },
                 identity, false, 1.0, true);
}

// Creates the input, its way into the working copies (store) and its way back (the refresher). The
// identity ties the widget, its lookup in fields_ and its refusal together, so it must be unique
// within the form.
void GroundParkEditor::addLineField(FlowLayout* flow, RecordRef record, const std::string& key,
                                    std::function<QString()> label, const QString& identity, bool number,
                                    double scale, bool date) {
    GermanNumberField::Config config;
    config.label = label();
    config.numberMode = number;
    if (date) config.date = DateKind::Day;
    auto* field = new GermanNumberField(config, content_);
    field->setFixedWidth(kInputWidth);
    field->setObjectName(identity);
    const auto store = [this, record, key, scale, identity](Json value) {
        // The division comes before the rounding to integers: 300 at scale 100 gives 3.0, which is
        // then stored as 3.
        if (value.is_number() && scale != 1.0) value = readNumber(value) / scale;
        value = wholeAsInteger(value);
        updateParkFormState([&](Json& park, Json& electrical) { record(park, electrical)[key] = value; }, identity);
    };
    field->onChanged = store;
    // Input that is no number stores null, so the earlier number does not stay behind unseen.
    if (number) field->onInvalid = [store] { store(Json()); };
    flow->addWidget(field);
    fields_[identity] = field;
    // Captures by value because it runs long after this call. The field pointer is valid only as
    // long as the content it belongs to, so a refresher must not be kept beyond that.
    refreshers_.push_back([this, field, record, key, label, identity, number, scale, date] {
        GermanNumberField::Config shown;
        shown.label = label();
        shown.numberMode = number;
        if (date) shown.date = DateKind::Day;
        shown.identity = identity;
        // The record is looked up at each run, since a reference kept from an earlier run could
        // dangle after the working copies change.
        const Json& value = jsonAt(record(state_.park(), state_.electrical()), key);
        if (number) {
            shown.value = value.is_number() ? scaledForDisplay(value, scale) : Json();
        } else {
            shown.value = value.is_string() ? value : Json(std::string());
        }
        // A refusal stands while the field shows the text it refused.
        const auto refusal = fieldRefusals_.find(identity);
        if (refusal != fieldRefusals_.end()) {
            if (field->text() == refusal->second.text) {
                shown.errorText = refusal->second.sentence;
            } else {
                fieldRefusals_.erase(refusal);
            }
        }
        field->configure(shown);
    });
}

// Offers a list that may change while the dialog is open. The combo holds the texts and values
// holds the matching stored values at the same positions, shared by the click handler and the
// refresher.
void GroundParkEditor::addChoice(FlowLayout* flow, RecordRef record, const std::string& key, const QString& label,
                                 const QString& identity, std::function<std::vector<Choice>()> options,
                                 ChoiceSetter set) {
    auto* box = new QWidget(content_);
    box->setFixedWidth(kInputWidth);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new QLabel(label, box));
    auto* combo = new QComboBox(box);
    combo->setObjectName(identity);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(10);
    column->addWidget(combo);
    flow->addWidget(box);
    choices_[identity] = combo;
    auto values = std::make_shared<std::vector<Json>>();
    // The activated signal comes from the user's choice, not from setCurrentIndex, so a refresh
    // does not store anything back.
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this, record, key, values, set](int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= values->size()) return;
        // Copied out first, because the update rebuilds the form and the refresher may clear
        // values meanwhile.
        const Json value = (*values)[static_cast<std::size_t>(index)];
        updateParkFormState([&](Json& park, Json& electrical) {
            if (set) {
                set(park, electrical, value);
            } else {
                record(park, electrical)[key] = value;
            }
        });
    });
    refreshers_.push_back([this, combo, record, key, options, values] {
        const std::vector<Choice> list = options();
        // Items are replaced only if count, a text or a value differs. The comparison uses the
        // tip, since the visible text may be cut, and equal counts make the access to values
        // valid.
        bool same = static_cast<int>(list.size()) == combo->count();
        for (std::size_t i = 0; same && i < list.size(); ++i) {
            same = combo->itemData(static_cast<int>(i), Qt::ToolTipRole).toString() == list[i].text &&
                   jsonEquals((*values)[i], list[i].value);
        }
        const QSignalBlocker block(combo);
        if (!same) {
            combo->clear();
            values->clear();
            for (const Choice& c : list) {
                // Long surface names are cut, the full text stays as tip.
                combo->addItem(combo->fontMetrics().elidedText(c.text, Qt::ElideRight, kInputWidth - 40));
                combo->setItemData(combo->count() - 1, c.text, Qt::ToolTipRole);
                values->push_back(c.value);
            }
        }
        const Json& stored = jsonAt(record(state_.park(), state_.electrical()), key);
        // Stays -1 when the stored value is not among the options. The combo then shows no
        // selection rather than the first item, which Qt selects by itself when an empty combo is
        // filled.
        int index = -1;
        for (std::size_t i = 0; i < values->size(); ++i) {
            if (jsonEquals((*values)[i], stored)) {
                index = static_cast<int>(i);
                break;
            }
        }
        if (combo->currentIndex() != index) combo->setCurrentIndex(index);
    });
}

QPushButton* GroundParkEditor::addButton(QVBoxLayout* column, QWidget* parent, const QString& text,
                                         std::function<void()> action) {
    auto* button = new QPushButton(buttonText(text), parent);
    // The wrapper drops the checked flag that clicked carries, so the action takes no argument.
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    column->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

GermanNumberField* GroundParkEditor::field(const QString& identity) const {
    const auto it = fields_.find(identity);
    return it == fields_.end() ? nullptr : it->second;
}

QComboBox* GroundParkEditor::choice(const QString& identity) const {
    const auto it = choices_.find(identity);
    return it == choices_.end() ? nullptr : it->second;
}

// Matches the text as buttonText() makes it, or the full text in the tip, and returns the first
// match in the content's child order.
QPushButton* GroundParkEditor::contentButton(const QString& text) const {
    if (!content_) return nullptr;
    for (QPushButton* button : content_->findChildren<QPushButton*>()) {
        if (button->text() == buttonText(text) || button->toolTip() == text) return button;
    }
    return nullptr;
}

QStringList GroundParkEditor::contentTexts() const {
    QStringList texts;
    if (!content_) return texts;
    // Searches the whole subtree, so labels inside nested boxes and hidden ones are included.
    for (QLabel* label : content_->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

}  // namespace vantero
