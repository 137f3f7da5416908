#pragma once
// The server paths the suites script and count requests to (path prefixes as the client
// sends them; a lookup's parameters follow as further segments).

#include <QString>

inline const QString kProduto = QStringLiteral("/api/trib/v1/produto"); // barcode lookup
inline const QString kCatalogo = QStringLiteral("/api/trib/produtos"); // catalogue pages
inline const QString kLogin = QStringLiteral("/api/trib/login");
inline const QString kUsuario = QStringLiteral("/api/trib/usuario"); // account: GET reads, POST saves
inline const QString kVersao = QStringLiteral("/api/trib/versao");
inline const QString kFotosProduto = QStringLiteral("/imagens/JPG/"); // photos of looked-up products
inline const QString kFotosCatalogo = QStringLiteral("/imagens/CAT/"); // thumbnails of catalogue items
inline const QString kAnuncios = QStringLiteral("/imagens/ZN4_PROPAGANDA_REZOVA/");
