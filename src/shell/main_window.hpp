#pragma once
#include <QMainWindow>

namespace vantero {

// The program's single window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace vantero
