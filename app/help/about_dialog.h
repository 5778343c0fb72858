#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

// The about box: the program's name, version, release date and purpose, and the
// maker's contact lines. Created once at start and shown from Help > "About...".
class TdlgAboutKelvora : public QDialog {
    Q_OBJECT
public:
    explicit TdlgAboutKelvora(QWidget* parent = nullptr);

    // Shows the box modally, centred on `window` (on the screen when null).
    int ExecuteCentredOn(QWidget* window);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* CreateLogoBand();
    QWidget* CreateDetails();
    void CentreOn(QWidget* window);

    QLabel* Img_Logo;
    QLabel* Lb_Application;
    QLabel* Lb_Version;
    QLabel* Lb_ReleaseDate;
    QLabel* Lb_Description;
    QLabel* Lb_Contact;
    QLabel* Lb_Phone;
    QLabel* Lb_Email;
    QLabel* Lb_Web;
    QLabel* Lb_Copyright;
    QPushButton* iBtn_OK;
};
