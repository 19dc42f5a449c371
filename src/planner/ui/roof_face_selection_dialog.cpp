/*
 * Shows one check box per roof face and returns the ticked indices. selection_ holds the truth and
 * the boxes only picture it: a toggle goes through setTicked into selection_, then refresh writes
 * ticks, count line and the adopt button's state back from there. answer_ is filled only by a
 * click on the adopt button while the selection can be adopted, so it stays empty after a cancel.
 * DialogRoofFaceChooser runs the dialog modally and hands back that answer, or nullopt.
 */
#include "planner/ui/roof_face_selection_dialog.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "shell/dialog_keys.hpp"

namespace vantero {

namespace {

QString faceTitle(const Json& face) {
    // A name that is no string gives an empty title, where get would throw.
    const Json& name = jsonAt(face, "name");
    return QString::fromStdString(name.is_string() ? name.get<std::string>() : std::string());
}

}  // namespace

RoofFaceSelectionDialog::RoofFaceSelectionDialog(const Json& faces, const std::set<std::size_t>& preselected,
                                                 std::int64_t roofsInPlanner, QWidget* parent)
    : QDialog(parent), selection_(faces, roofsInPlanner) {
    setWindowTitle(QString::fromUtf8(kRoofFaceSelectionTitle));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* content = new QWidget(this);
    content->setFixedSize(520, 420);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    count_ = new QLabel(content);
    inner->addWidget(count_);
    auto* hint = new QLabel(QString::fromUtf8(kRoofFaceSelectionHint), content);
    hint->setObjectName(QStringLiteral("hintText"));
    hint->setWordWrap(true);
    inner->addWidget(hint);

    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    const Json& all = selection_.faces();
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto* row = new QWidget(list);
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 2, 0, 2);
        rowLayout->setSpacing(0);
        auto* box = new QCheckBox(faceTitle(all[i]), row);
        auto* subtitle = new QLabel(QString::fromStdString(roofFaceSubtitle(all[i])), row);
        subtitle->setObjectName(QStringLiteral("hintText"));
        subtitle->setContentsMargins(24, 0, 0, 0);
        rowLayout->addWidget(box);
        rowLayout->addWidget(subtitle);
        rows->addWidget(row);
        boxes_.push_back(box);
        // i is captured by value and is at once the face's place in selection_ and the box's place
        // in boxes_, so faces must get their boxes in order and without gaps.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { setTicked(i, on); });
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    inner->addWidget(scroll, 1);
    column->addWidget(content);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    adopt_ = new QPushButton(QStringLiteral("Auswahl übernehmen"), this);
    setAcceptingButton(adopt_);
    buttons->addWidget(cancel_);
    buttons->addWidget(adopt_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(adopt_, &QPushButton::clicked, this, [this] {
        // The selection is asked again at the click, so the answer does not rest on the button's
        // enabled state alone.
        if (!selection_.canAdopt()) return;
        answer_ = selection_.chosenIndices();
        accept();
    });

    // The preselected ticks go straight into selection_; one refresh after the loop brings them to
    // the boxes.
    for (const std::size_t i : preselected) selection_.setTicked(i, true);
    refresh();
}

void RoofFaceSelectionDialog::setTicked(std::size_t index, bool ticked) {
    selection_.setTicked(index, ticked);
    refresh();
}

void RoofFaceSelectionDialog::refresh() {
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        // Without the blocker, setChecked would emit toggled for each box whose tick differs, and
        // setTicked would start another refresh inside this loop.
        const QSignalBlocker quiet(boxes_[i]);
        boxes_[i]->setChecked(selection_.ticked(i));
    }
    count_->setText(QString::fromStdString(selection_.countLine()));
    adopt_->setEnabled(selection_.canAdopt());
}

std::optional<std::vector<std::int64_t>> DialogRoofFaceChooser::chooseRoofFaces(const Json& faces,
                                                                                const std::set<std::size_t>& preselected,
                                                                                std::int64_t roofsInPlanner) {
    // parent_ is a QPointer, so a parent destroyed earlier reads as null and the dialog opens
    // without one.
    RoofFaceSelectionDialog dialog(faces, preselected, roofsInPlanner, parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.answer();
}

}  // namespace vantero
