#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TFormPrincipal;

// "Indicativo": the call sign under which a log is stored.
class TFormActivador : public QDialog
{
    Q_OBJECT
public:
    explicit TFormActivador(TFormPrincipal &main);

    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    TFormPrincipal &mMain;
};
