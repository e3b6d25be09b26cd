// The warning dialog in front of every programming run: it warns that the input/output
// configuration will not be kept and offers factory outputs. OK records the choice in the main
// window and runs the update; Cancel, Escape and closing only hide it. It lives as long as the
// program, so the check box keeps its state from one showing to the next.
#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace nalvik {

class TForm1;

inline constexpr const char* FactoryOutputsHint =
    "Конфигурация выходов будет приведена к заводской";

class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(TForm1& mainWindow);

    void BitBtn1Click();
    void BitBtn2Click();

    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

public slots:
    // Escape and the title bar's close button.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CheckBox1MouseMove();

    TForm1& MainWindow;
};

}  // namespace nalvik
