/*
 * Lets one record carry its own pvResponse block in place of the shared one. The block in the
 * record is the only state: render() derives the switch, the subtitle and the child editor from
 * it. A click on the switch and an edit in the child editor both change the record in place and
 * then call onChanged_; they rely on the owner to call rebind(), which renders the result.
 */
#include "engine/electrical/ui/surface_pv_response_editor.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "document/format_error.hpp"
#include "engine/electrical/pv_response_settings.hpp"
#include "engine/electrical/response_edit_checks.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/wrapping_check_box.hpp"

namespace vantero {

namespace {

QString nameOf(const Json& record) {
    const Json& name = jsonAt(record, "name");
    return name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString();
}

}  // namespace

SurfacePvResponseEditor::SurfacePvResponseEditor(Json& record, const Json& sharedBlock,
                                                 std::function<void()> onChanged, const QString& identity,
                                                 QWidget* parent)
    : QWidget(parent), record_(&record), sharedBlock_(sharedBlock), onChanged_(std::move(onChanged)),
      identity_(identity) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // A long area name wraps the title in a narrow column.
    switch_ = new WrappingCheckBox(QString(), this);
    // clicked comes from the user and not from setChecked(), so render() can set the switch
    // without starting another change.
    connect(switch_, &QCheckBox::clicked, this, &SurfacePvResponseEditor::switchOwnParameters);
    layout->addWidget(switch_);
    subtitle_ = makeSmallText(QString(), this);
    layout->addWidget(subtitle_);
    message_ = makeRefusalLineAfter(layout);
    render();
}

void SurfacePvResponseEditor::rebind(Json& record, const Json& sharedBlock, const QString& identity) {
    record_ = &record;
    sharedBlock_ = sharedBlock;
    // A refusal stays visible while the same record is refreshed and goes away once the editor is
    // bound to another one.
    if (identity != identity_) showRefusal(message_, QString());
    identity_ = identity;
    render();
}

void SurfacePvResponseEditor::setErrorSink(PvResponseEditor::ErrorSink sink) {
    errorSink_ = std::move(sink);
    if (editor_) editor_->setErrorSink(errorSink_);
}

void SurfacePvResponseEditor::render() {
    const Json& own = jsonAt(*record_, "pvResponse");
    // Any value other than null turns the switch on, so taking the key out of the record is what
    // turns it off.
    const bool on = !own.is_null();
    const QString name = nameOf(*record_);
    const QString title = name.trimmed().isEmpty() ? QStringLiteral("Eigene Modulparameter")
                                                   : QStringLiteral("Eigene Modulparameter · ") + name;
    static_cast<WrappingCheckBox*>(switch_)->setFullText(title);
    if (switch_->isChecked() != on) switch_->setChecked(on);
    const QString subtitle = on ? QStringLiteral("Eigener Parametersatz bleibt mit dieser Fläche verbunden.")
                                : QStringLiteral("Verwendet die gemeinsamen Modul- und Montageparameter.");
    if (subtitle_->text() != subtitle) subtitle_->setText(subtitle);

    const QString editorTitle = QStringLiteral("Modul und Montage · ") + name;
    const QString editorIdentity = identity_ + QStringLiteral(".pvResponse");
    if (!on) {
        if (editor_) {
            // A late profile answer for the block that went away changes nothing.
            discardWidget(editor_);
            editor_ = nullptr;
        }
        return;
    }
    if (editor_) {
        editor_->setBlock(own, editorTitle, editorIdentity);
        return;
    }
    editor_ = new PvResponseEditor(
        own, [this](const Json& block) { storeBlock(block); }, editorTitle, editorIdentity, this);
    // The sink may have been set before this child existed, so it has to be passed on at creation
    // as well as in setErrorSink().
    if (errorSink_) editor_->setErrorSink(errorSink_);
    layout()->addWidget(editor_);
}

void SurfacePvResponseEditor::switchOwnParameters(bool on) {
    if (on) {
        // A fresh copy every time: earlier own values are not brought back.
        Json block = deepCopyJson(sharedBlock_.is_object() ? sharedBlock_ : defaultPvResponse());
        // A confirmation of the shared block does not carry over: the copy starts unconfirmed for
        // this record.
        block["confirmed"] = false;
        const std::string refusal = pvResponseEditRefusal(block);
        if (!refusal.empty()) {
            showRefusal(message_, QString::fromStdString(refusal));
            // The click has already ticked the box. The record is unchanged at this point, so
            // rendering from it puts the switch back in step.
            render();
            return;
        }
        (*record_)["pvResponse"] = std::move(block);
    } else if (record_->is_object()) {
        record_->erase("pvResponse");
    }
    showRefusal(message_, QString());
    onChanged_();
}

void SurfacePvResponseEditor::storeBlock(const Json& block) {
    const std::string refusal = pvResponseEditRefusal(block);
    // Throwing before the write keeps the old block in the record and hands the sentence back to
    // the child editor, which called this as its change callback.
    if (!refusal.empty()) throw FormatError(refusal);
    (*record_)["pvResponse"] = block;
    onChanged_();
}

QString SurfacePvResponseEditor::subtitle() const { return subtitle_->text(); }

QString SurfacePvResponseEditor::message() const { return shownRefusal(message_); }

}  // namespace vantero
