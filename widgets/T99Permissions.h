#pragma once

#include "TCallbacks.h"

#include <QObject>
#include <QPointer>
#include <QString>

// The one entry point for run-time permissions. On the desktop nothing can be
// asked for: camera, photo library, location and phone state answer with a
// plain "Não suportado no Windows" message box and call nothing; file access
// is granted at once.
class T99Permissions : public QObject
{
    Q_OBJECT
public:
    explicit T99Permissions(QObject *parent = nullptr);

    bool VerifyCameraAccess() const { return false; }

    void Camera(QObject *ActionPhoto, TCallbackProc ACallBackError = {});
    void PhotoLibrary(QObject *ActionLibrary, TCallbackProc ACallBackError = {});
    void Location(TCallbackProc ACallBack = {}, TCallbackProc ACallBackError = {});
    void PhoneState(TCallbackProc ACallBack = {}, TCallbackProc ACallBackError = {});
    void ReadWriteFiles(TCallbackProc ACallBack = {}, TCallbackProc ACallBackError = {});

    // The text of the "not supported" message box.
    static QString notSupportedText();

    QString CurrentRequest;
    QString pCamera, pReadStorage, pWriteStorage, pFineLocation, pCoarseLocation, pPhoneState;
    TCallbackProc MyCallBack;
    TCallbackProc MyCallBackError;
    QPointer<QObject> MyCameraAction;
    QPointer<QObject> MyLibraryAction;

private:
    void notSupported();
};
