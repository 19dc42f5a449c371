/*
 * Supplies the program's icons: two are painted by code, the others are drawn from SVG files in
 * the assets folder. A section number leads to an AppIcon, that to a file name, and the file name
 * with size and colour to a pixmap that is rendered once and then taken from a cache. appIcon()
 * gathers several sizes of it into one QIcon. The cache is shared by all callers and has no lock,
 * so these calls belong on the GUI thread.
 */
#include "shell/icons.hpp"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include "workspace/reference_data.hpp"

namespace vantero {

QPixmap paintSunIcon(int size, const QColor& colour) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double c = size / 2.0;
    // The stroke grows with the icon but not below 1.5: at size 32 it is 2, at size 16 the
    // quotient of 1 is raised to 1.5.
    painter.setPen(QPen(colour, std::max(1.5, size / 16.0), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        // Each ray starts from the unturned painter; without save() and restore() the shifts and
        // turns would add up from ray to ray.
        painter.save();
        painter.translate(c, c);
        painter.rotate(i * 45.0);
        // At size 32 a ray runs from 9.6 to 14.08 off the centre. That clears the disc of radius
        // 6.4 and leaves the round cap inside the edge at 16.
        painter.drawLine(QPointF(0, size * 0.30), QPointF(0, size * 0.44));
        painter.restore();
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(c, c), size * 0.2, size * 0.2);
    return pixmap;
}

QPixmap paintLockIcon(int size, const QColor& colour) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, std::max(1.2, size / 10.0)));
    painter.setBrush(Qt::NoBrush);
    // Angles count in sixteenths of a degree, so this is the upper half of the oval. It ends at
    // half the rectangle's height, 0.08 + 0.25 = 0.33, where the two straight legs take over and
    // run down to the body's top edge at 0.45. Changing one of these figures means changing the
    // others.
    painter.drawArc(QRectF(size * 0.28, size * 0.08, size * 0.44, size * 0.5), 0, 180 * 16);
    painter.drawLine(QPointF(size * 0.28, size * 0.33), QPointF(size * 0.28, size * 0.45));
    painter.drawLine(QPointF(size * 0.72, size * 0.33), QPointF(size * 0.72, size * 0.45));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(size * 0.18, size * 0.45, size * 0.64, size * 0.47), size * 0.08, size * 0.08);
    return pixmap;
}

QIcon workspaceSectionIcon(int index) {
    // The position in this list is the section number, so index 10 gives SectionElectrical.
    // Reordering it would put icons on the wrong sections. An index outside 0 to 11 gives a null
    // icon.
    static const AppIcon icons[] = {
        AppIcon::SectionProject,  AppIcon::SectionRoof,     AppIcon::SectionWiring,   AppIcon::SectionSystem,
        AppIcon::SectionProducts, AppIcon::SectionResult,   AppIcon::SectionVariants, AppIcon::SectionCheck,
        AppIcon::SectionMounting, AppIcon::SectionReport,   AppIcon::SectionElectrical, AppIcon::SectionAnalysis,
    };
    if (index < 0 || index >= static_cast<int>(std::size(icons))) return {};
    return appIcon(icons[index]);
}

QString appIconFileName(AppIcon icon) {
    // Without a default branch a compiler can warn of an AppIcon that has no file name yet; such a
    // value falls through to the empty string.
    switch (icon) {
        case AppIcon::SectionProject: return QStringLiteral("section-project.svg");
        case AppIcon::SectionRoof: return QStringLiteral("section-roof.svg");
        case AppIcon::SectionWiring: return QStringLiteral("section-wiring.svg");
        case AppIcon::SectionSystem: return QStringLiteral("section-system.svg");
        case AppIcon::SectionProducts: return QStringLiteral("section-products.svg");
        case AppIcon::SectionResult: return QStringLiteral("section-result.svg");
        case AppIcon::SectionVariants: return QStringLiteral("section-variants.svg");
        case AppIcon::SectionCheck: return QStringLiteral("section-check.svg");
        case AppIcon::SectionMounting: return QStringLiteral("section-mounting.svg");
        case AppIcon::SectionReport: return QStringLiteral("section-report.svg");
        case AppIcon::SectionElectrical: return QStringLiteral("section-electrical.svg");
        case AppIcon::SectionAnalysis: return QStringLiteral("section-analysis.svg");
        case AppIcon::Settings: return QStringLiteral("settings.svg");
        case AppIcon::NewProject: return QStringLiteral("new-project.svg");
        case AppIcon::Menu: return QStringLiteral("menu.svg");
        case AppIcon::Previous: return QStringLiteral("previous.svg");
        case AppIcon::Next: return QStringLiteral("next.svg");
        case AppIcon::Calculate: return QStringLiteral("calculate.svg");
        case AppIcon::Save: return QStringLiteral("save.svg");
        case AppIcon::Restore: return QStringLiteral("restore.svg");
        case AppIcon::Refresh: return QStringLiteral("refresh.svg");
        case AppIcon::Add: return QStringLiteral("add.svg");
        case AppIcon::Remove: return QStringLiteral("remove.svg");
        case AppIcon::Edit: return QStringLiteral("edit.svg");
        case AppIcon::Search: return QStringLiteral("search.svg");
        case AppIcon::Location: return QStringLiteral("location.svg");
        case AppIcon::Import: return QStringLiteral("import.svg");
        case AppIcon::CloudDownload: return QStringLiteral("cloud-download.svg");
        case AppIcon::CloudUpload: return QStringLiteral("cloud-upload.svg");
        case AppIcon::Confirmed: return QStringLiteral("confirmed.svg");
        case AppIcon::OpenStep: return QStringLiteral("open-step.svg");
        case AppIcon::Error: return QStringLiteral("error.svg");
        case AppIcon::Warning: return QStringLiteral("warning.svg");
        case AppIcon::Information: return QStringLiteral("information.svg");
        case AppIcon::KindHouse: return QStringLiteral("kind-house.svg");
        case AppIcon::KindBuilding: return QStringLiteral("kind-building.svg");
        case AppIcon::KindGround: return QStringLiteral("kind-ground.svg");
        case AppIcon::KindBalcony: return QStringLiteral("kind-balcony.svg");
    }
    return {};
}

QPixmap appIconPixmap(AppIcon icon, int size, const QColor& colour) {
    // For example "save.svg|16|#ff0000", or "save.svg|16|" when the colour is invalid and the file
    // keeps its own. name() leaves out the alpha value, which the drawing below does not use
    // either, so colours differing only in alpha can share an entry.
    const QString key = appIconFileName(icon) + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') +
                        (colour.isValid() ? colour.name() : QString());
    static QHash<QString, QPixmap> cache;
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QFile file(QString::fromStdString(assetsDirectory()) + QStringLiteral("/icons/") + appIconFileName(icon));
    if (file.open(QIODevice::ReadOnly)) {
        // Recolouring changes this copy in memory only, and in it just the one text colour; other
        // colours of the drawing stay.
        QByteArray svg = file.readAll();
        // Breeze draws its monochrome icons in the text colour of its scheme.
        if (colour.isValid()) svg.replace("#232629", colour.name().toLatin1());
        QSvgRenderer renderer(svg);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    // Stored even if the file could not be opened: the transparent pixmap is then returned for
    // this key until the program ends.
    cache.insert(key, pixmap);
    return pixmap;
}

QIcon appIcon(AppIcon icon, const QColor& colour) {
    QIcon result;
    // Each size is rendered from the SVG by itself, which keeps thin lines sharper than scaling
    // one pixmap. QIcon does not enlarge its pixmaps, so 44 is the largest it draws.
    for (int size : {16, 22, 32, 44}) result.addPixmap(appIconPixmap(icon, size, colour));
    return result;
}

}  // namespace vantero
