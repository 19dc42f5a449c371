#pragma once
// The action of the button "Speichergrößen vergleichen": the cost choice of
// an open catalog draft, the re-check of the electrical selection, the
// pending save, then the storage size comparison in a dialog.
class QWidget;

namespace vantero {

class FormHost;

void adoptCatalogCostsAndRecalculate(QWidget* context, FormHost& host);

}  // namespace vantero
