/*
 * Builds the look of the program as one value and hands it to Qt in a separate step. The builder
 * fills in font, palette, colours and style sheet without touching global state; the apply step
 * sets them on the application, with a style around Fusion that answers the tool-tip delay itself.
 * The font is asked for by family name alone, so the font files have to be loaded first, as
 * setUpApplication does, or Qt substitutes another family where the system lacks it.
 */
#include "shell/app_theme.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QProxyStyle>
#include <QStyleFactory>

namespace vantero {
namespace {

// Feeds both the palette and, through %1, the style sheet, so the accent is changed here for both.
constexpr const char* kAccent = "#1f5fbf";

class ThemeStyle final : public QProxyStyle {
public:
    ThemeStyle(QStyle* base, int toolTipDelay) : QProxyStyle(base), toolTipDelay_(toolTipDelay) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Qt takes this delay, in milliseconds, from the style. The other hints have to reach the
        // base style, or widgets would lose its behaviour.
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) return toolTipDelay_;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int toolTipDelay_;
};

}  // namespace

AppTheme buildAppTheme() {
    AppTheme theme;
    theme.fontFamily = QStringLiteral("Noto Sans");
    theme.font = QFont(theme.fontFamily, 10);
    theme.accent = QColor(kAccent);
    theme.windowBackground = QColor("#f3f4f6");
    // The style sheet below repeats this colour as a literal; a change here has to be made there
    // too.
    theme.cardBorder = QColor("#d9dde3");

    QPalette p;
    p.setColor(QPalette::Window, theme.windowBackground);
    p.setColor(QPalette::WindowText, QColor("#1c1f24"));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor("#f7f8fa"));
    p.setColor(QPalette::Text, QColor("#1c1f24"));
    p.setColor(QPalette::PlaceholderText, QColor("#7a808a"));
    p.setColor(QPalette::Button, QColor("#ffffff"));
    p.setColor(QPalette::ButtonText, QColor("#1c1f24"));
    p.setColor(QPalette::Highlight, theme.accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor("#2b2f36"));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Link, theme.accent);
    // A colour set without a group goes to all groups, so the disabled greys must come after the
    // general colours or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor("#9aa0a8"));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor("#9aa0a8"));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor("#9aa0a8"));
    theme.palette = p;

    // One arg() call fills every %1 with the accent; a percent sign before another digit would
    // count as a marker too. The # selectors match object names, so a widget gets its look by
    // setObjectName, and primary is a dynamic property set on the button.
    theme.styleSheet = QStringLiteral(
        "QFrame#sectionCard { background: #ffffff; border: 1px solid #d9dde3; border-radius: 8px; }"
        "QLabel#sectionCardTitle { font-weight: 600; font-size: 12pt; }"
        "QFrame#hintBox { background: #e9eef4; border-radius: 6px; }"
        "QLabel#hintText { color: #4a5260; font-size: 9pt; }"
        "QFrame#snackBar { background: #2b2f36; border-radius: 6px; }"
        "QLabel#snackBarText { color: #ffffff; }"
        "QPushButton#snackBarAction { color: #9cc3ff; background: transparent; border: none; font-weight: 600;"
        " padding: 4px 8px; }"
        "QPushButton[primary=\"true\"] { background: %1; color: white; border: none; border-radius: 6px;"
        " padding: 6px 14px; font-weight: 600; }"
        "QPushButton[primary=\"true\"]:disabled { background: #9fb5d9; }"
        "QPushButton#choiceChip { border: 1px solid #c4c9d1; border-radius: 13px; padding: 3px 12px;"
        " background: #ffffff; }"
        "QPushButton#choiceChip:checked { background: #dce8fb; border-color: %1; color: %1; }"
        "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus { border: 1px solid %1; }"
        // The focus border replaces the line's native frame, which is 2 px
        // thicker: the padding keeps its height, so the field and all below
        // it stay put once a layout pass (its clear button showing) reads it.
        "QLineEdit:focus { padding: 2px 0px; }"
        "QFrame#navigation { background: #ffffff; border-right: 1px solid #d9dde3; }"
        "QFrame#topBar, QFrame#bottomBar { background: #ffffff; }"
        "QFrame#topBar { border-bottom: 1px solid #d9dde3; }"
        "QFrame#bottomBar { border-top: 1px solid #d9dde3; }"
        "QFrame#jumpBanner { background: #fff4d6; border: 1px solid #e8c76a; border-radius: 6px; }")
                           .arg(QLatin1String(kAccent));
    return theme;
}

bool loadApplicationFonts(const QString& assetsDir) {
    // addApplicationFont gives -1 on failure and an id from 0 up on success; the bold face has no
    // say in the result.
    const int regular = QFontDatabase::addApplicationFont(assetsDir + QStringLiteral("/fonts/NotoSans-Regular.ttf"));
    QFontDatabase::addApplicationFont(assetsDir + QStringLiteral("/fonts/NotoSans-Bold.ttf"));
    return regular >= 0;
}

void applyAppTheme(QApplication& app, const AppTheme& theme) {
    QStyle* base = QStyleFactory::create(QStringLiteral("Fusion"));
    // The application takes over the proxy style and the proxy its base, so neither is deleted
    // here.
    app.setStyle(new ThemeStyle(base, theme.toolTipDelayMs));
    app.setPalette(theme.palette);
    app.setFont(theme.font);
    app.setStyleSheet(theme.styleSheet);
}

}  // namespace vantero
