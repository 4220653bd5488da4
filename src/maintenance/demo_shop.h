#pragma once

#include "maintenance/shop_details.h"

#include <QString>

namespace kestrano {

class Database;

// Fills a new year data file with a sample catalogue of dresses and jewellery,
// each with a generated picture in the photos folder. Gives the item count.
int fillDemoCatalogue(Database& year, const QString& photosFolder);

// The demo shop's name, address and such, with a generated logo: plainly
// made up, so that nobody takes a demo bill for a real one.
ShopDetails demoShopDetails();

// A generated background picture for the main window.
bool writeDemoBackground(const QString& path);

// A few pictures of dresses and jewellery for the item window's Browse to
// open on, drawn like the catalogue's. Gives how many were written.
int writeDemoSamples(const QString& samplesFolder);

}  // namespace kestrano
