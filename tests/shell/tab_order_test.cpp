// Tab through a page in the order shown, also through parts made after the
// page (a card rebuilt in a refresh, fields a tick shows): Qt puts those at
// the end of the window's chain, where Tab would leave the page.
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "fake_workspace.hpp"
#include "shell/tab_order.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

QLineEdit* edit(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// A window: a button before the page, the page, a button after it.
struct Window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton* before = new QPushButton(QStringLiteral("Vorher"), window.get());
    QWidget* page = new QWidget(window.get());
    QVBoxLayout* column = new QVBoxLayout(page);
    QPushButton* after = nullptr;

    Window() {
        before->setObjectName(QStringLiteral("before"));
        column->addWidget(edit(QStringLiteral("a"), page));
        column->addWidget(edit(QStringLiteral("b"), page));
        after = new QPushButton(QStringLiteral("Nachher"), window.get());
        after->setObjectName(QStringLiteral("after"));
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(before);
        layout->addWidget(page);
        layout->addWidget(after);
        window->show();
        settleEvents();
    }
    // The names Tab reaches from the first button up to the last.
    QString tabRoad() const {
        QStringList names{before->objectName()};
        for (QWidget* w = before->nextInFocusChain(); w != before && w != window.get(); w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && !w->objectName().isEmpty())
                names << w->objectName();
            if (w == after) break;
        }
        return names.join(QLatin1Char(' '));
    }
};

TEST(TabOrder, PartsMadeLaterAreReachedWhereTheyAreShown) {
    vantero::testing::ensureTestApplication();
    struct Case {
        const char* name;
        std::function<void(Window&)> change;
        QString road;
    };
    const std::vector<Case> cases = {
        {"a card made later between two fields",
         [](Window& w) {
             auto* card = new QWidget(w.page);
             auto* layout = new QVBoxLayout(card);
             layout->addWidget(edit(QStringLiteral("c1"), card));
             layout->addWidget(edit(QStringLiteral("c2"), card));
             w.column->insertWidget(1, card);
         },
         QStringLiteral("before a c1 c2 b after")},
        {"the field shown first made later",
         [](Window& w) { w.column->insertWidget(0, edit(QStringLiteral("new"), w.page)); },
         QStringLiteral("before new a b after")},
        {"a grid by row, then column, not by the order made",
         [](Window& w) {
             auto* grid = new QWidget(w.page);
             auto* layout = new QGridLayout(grid);
             layout->addWidget(edit(QStringLiteral("g22"), grid), 1, 1);
             layout->addWidget(edit(QStringLiteral("g11"), grid), 0, 0);
             layout->addWidget(edit(QStringLiteral("g21"), grid), 1, 0);
             layout->addWidget(edit(QStringLiteral("g12"), grid), 0, 1);
             w.column->addWidget(grid);
         },
         QStringLiteral("before a b g11 g12 g21 g22 after")},
    };
    for (const Case& c : cases) {
        Window w;
        ASSERT_EQ(w.tabRoad().toStdString(), "before a b after");
        c.change(w);
        settleEvents();
        orderTabChain(w.page);
        EXPECT_EQ(w.tabRoad().toStdString(), c.road.toStdString()) << c.name;
    }
}

}  // namespace
}  // namespace vantero
