/*
 * Desktop handling of permission requests. Each request records its name in CurrentRequest and
 * keeps its callbacks and action objects in public members. Camera, photo library, location and
 * phone state then only show the "not supported" box. File access calls its success callback at
 * once with this object. No function here ever calls the stored error callback.
 */
#include "T99Permissions.h"

#include <QMessageBox>

T99Permissions::T99Permissions(QObject *parent)
    : QObject(parent)
{
}

QString T99Permissions::notSupportedText()
{
    return QStringLiteral("Não suportado no Windows");
}

void T99Permissions::notSupported()
{
    // A plain message box with an OK button, not modal to the program so
    // nothing waits on it.
    auto *box = new QMessageBox(QMessageBox::NoIcon, QString(), notSupportedText(), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("T99PermissionsMessage"));
    // Deleting on close frees the box that nothing else holds a pointer to, and show() returns at
    // once instead of running an event loop.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void T99Permissions::Camera(QObject *ActionPhoto, TCallbackProc ACallBackError)
{
    CurrentRequest = QStringLiteral("CAMERA");
    // MyCameraAction is a QPointer, so it reads as null if the action object is destroyed later.
    MyCameraAction = ActionPhoto;
    MyCallBackError = std::move(ACallBackError);
    notSupported();
}

void T99Permissions::PhotoLibrary(QObject *ActionLibrary, TCallbackProc ACallBackError)
{
    CurrentRequest = QStringLiteral("LIBRARY");
    MyLibraryAction = ActionLibrary;
    MyCallBackError = std::move(ACallBackError);
    notSupported();
}

void T99Permissions::Location(TCallbackProc ACallBack, TCallbackProc ACallBackError)
{
    CurrentRequest = QStringLiteral("LOCATION");
    MyCallBack = std::move(ACallBack);
    MyCallBackError = std::move(ACallBackError);
    notSupported();
}

void T99Permissions::PhoneState(TCallbackProc ACallBack, TCallbackProc ACallBackError)
{
    CurrentRequest = QStringLiteral("READ_PHONE_STATE");
    MyCallBack = std::move(ACallBack);
    MyCallBackError = std::move(ACallBackError);
    notSupported();
}

void T99Permissions::ReadWriteFiles(TCallbackProc ACallBack, TCallbackProc ACallBackError)
{
    CurrentRequest = QStringLiteral("READ_WRITE_FILES");
    MyCallBack = std::move(ACallBack);
    MyCallBackError = std::move(ACallBackError);
    // Files need no grant here: granted at once.
    if (MyCallBack)
        MyCallBack(this);
}
