#pragma once
// The action of the buttons "Speichergrößen vergleichen": the cost choice of
// an open catalog draft, the re-check of the electrical selection, the
// pending save, then the storage size comparison in a dialog.
#include <functional>

class QDialog;
class QWidget;

namespace vantero {

class FormHost;

// Failures of the synchronous steps are thrown (the caller's guarded
// runner shows them); those after the save go to the snack bar of context
// while it exists. runner answers the dialogs in tests; empty: exec().
void adoptCatalogCostsAndCompareStorage(QWidget* context, FormHost& host,
                                        const std::function<int(QDialog&)>& runner = {});

}  // namespace vantero
