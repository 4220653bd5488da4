#pragma once

#include <QString>

namespace kestrano {

// Each shop's database password is kept on this computer under the shop's own
// key, so that keeping one shop's password never loses another's. The key is
// the shop's identifier: a random UUID in a small text file in the shop
// folder (the data files are encrypted, so it cannot live inside them). It
// goes wherever the folder goes, moved or mounted elsewhere.

QString shopIdFilePath(const QString& shopFolder);
QString newShopId();
// The shop's identifier; empty when it has none (a shop made by an older
// version) or its file holds no identifier.
QString readShopId(const QString& shopFolder);
// Gives a shop its identifier file. Never replaces one: false (and why) when
// the file exists or cannot be written.
bool writeShopId(const QString& shopFolder, const QString& id, QString* error);

// The key under which a shop's password is looked for: its identifier, else
// (a shop without one) its canonical path.
QString shopKeyOf(const QString& shopFolder);

struct ShopPassword {
    enum class From { Nowhere, Environment, Shop, Earlier };
    QString password;  // empty: none is set for this shop
    From from = From::Nowhere;
};

// The password for a shop's data files: KESTRANO_DB_PASSWORD, else the one
// kept for this shop, else the single password earlier versions kept. That
// one becomes this shop's own once it has opened the shop's general data
// file; for any other shop it is still given, so that it fails there as the
// wrong password set on this computer.
ShopPassword databasePasswordFor(const QString& shopFolder);

struct KeptPassword {
    bool kept = false;
    // The folder could not be given an identifier: kept under its path, which
    // holds only as long as the shop stays there. note says why.
    bool byPath = false;
    QString note;
};

// Keeps a shop's password under its key, first giving a shop without an
// identifier one when its folder can be written.
KeptPassword keepDatabasePassword(const QString& shopFolder, const QString& password);

}  // namespace kestrano
