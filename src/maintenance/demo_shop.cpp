/*
 * Generates a demo shop: a sample catalogue written into a year data file's Master table with a
 * drawn JPEG for each item, the shop's details with a PNG logo, a main-window background, and a
 * few extra pictures for the item window's Browse. Every picture is painted with QPainter at run
 * time. Catalogue rows and photos are tied by ID: item n's photo is n_1.jpg in the photos folder,
 * and its IsPhoto_1 column records whether that file was saved.
 */
#include "maintenance/demo_shop.h"

#include "store/database.h"

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace kestrano {

namespace {

// One catalogue row: rent and deposit go to Rent_Amount and Deposit_Amount, and rgb tints the
// item's drawn picture.
struct Sample {
    const char* name;
    const char* colour;
    QRgb rgb;
    const char* size;
    int rent;
    int deposit;
};

const Sample kDresses[] = {
    {"Bridal Lehenga, zari work", "Red", 0xb3122e, "M", 8500, 20000},
    {"Silk Saree, Kanjivaram", "Maroon", 0x7a1530, "Free", 3500, 10000},
    {"Anarkali Gown", "Peach", 0xf4a582, "S", 2500, 6000},
    {"Sherwani with stole", "Ivory", 0xeae0c8, "L", 4000, 10000},
    {"Reception Gown, sequinned", "Navy Blue", 0x1f2f6b, "M", 5000, 12000},
    {"Half Saree set", "Mint Green", 0x98d7b5, "S", 1800, 5000},
    {"Indo-Western Jacket set", "Black", 0x222222, "XL", 3000, 8000},
    {"Banarasi Saree", "Gold", 0xd4a017, "Free", 3200, 9000},
    {"Engagement Gown", "Lavender", 0xb9a3d9, "M", 4200, 10000},
    {"Kurta Pyjama, silk", "Cream", 0xf3e5ab, "L", 1200, 3000},
    {"Bridal Lehenga, velvet", "Wine", 0x722f37, "L", 9500, 25000},
    {"Mehendi Sharara set", "Yellow", 0xf2c94c, "M", 2200, 5000},
    {"Cocktail Dress", "Emerald", 0x1f7a55, "S", 1900, 5000},
    {"Pattu Pavadai (girls)", "Pink", 0xf08cae, "Kids", 900, 2500},
    {"Jodhpuri Suit", "Grey", 0x808080, "XL", 3500, 9000},
};

const Sample kJewellery[] = {
    {"Temple Necklace set", "Gold", 0xd4a017, "-", 2500, 15000},
    {"Kundan Choker with earrings", "Gold", 0xe0b84a, "-", 2000, 12000},
    {"Maang Tikka", "Gold", 0xd9a441, "-", 500, 3000},
    {"Polki Haram", "Gold", 0xc9962b, "-", 3000, 20000},
    {"Jhumka earrings", "Antique Gold", 0xb08d57, "-", 400, 2000},
    {"Bridal Bangles (set of 12)", "Red and Gold", 0xc0392b, "2.6", 800, 4000},
    {"Oddiyanam (waist belt)", "Gold", 0xd4a017, "32", 1500, 10000},
    {"Nath (nose ring)", "Gold", 0xe5c15b, "-", 300, 1500},
    {"Pearl Mala", "White", 0xf5f5f0, "-", 1200, 8000},
    {"American Diamond set", "Silver", 0xc0c0c8, "-", 1500, 7000},
};

// Colours of no catalogue item, so that a picture picked in Browse is seen to change.
struct SamplePicture {
    const char* fileName;
    bool dress;
    QRgb rgb;
};

// Each entry names its file in the samples folder and chooses the dress or the jewellery drawing.
const SamplePicture kBrowseSamples[] = {
    {"dress-rose.jpg", true, 0xe75480},          {"dress-teal.jpg", true, 0x1b7f86},
    {"dress-saffron.jpg", true, 0xf4a300},       {"jewellery-rose-gold.jpg", false, 0xb76e79},
    {"jewellery-platinum.jpg", false, 0xe5e4e2},
};

// Draws a 360x480 dress silhouette on a vertical gradient. The cloth is shaded across its width,
// darker at both edges and lighter in the middle, with a darker outline and a band drawn across
// the waist at y 175.
QImage dressPicture(QColor colour) {
    QImage image(360, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, 480);
    background.setColorAt(0, QColor(250, 246, 240));
    background.setColorAt(1, QColor(225, 215, 205));
    p.fillRect(image.rect(), background);
    QPainterPath dress;
    dress.moveTo(150, 60);
    dress.lineTo(210, 60);
    dress.quadTo(225, 110, 215, 170);
    dress.lineTo(300, 440);
    dress.quadTo(180, 470, 60, 440);
    dress.lineTo(145, 170);
    dress.quadTo(135, 110, 150, 60);
    QLinearGradient cloth(60, 0, 300, 0);
    cloth.setColorAt(0, colour.darker(130));
    cloth.setColorAt(0.5, colour.lighter(115));
    cloth.setColorAt(1, colour.darker(130));
    p.setPen(QPen(colour.darker(170), 3));
    p.setBrush(cloth);
    p.drawPath(dress);
    p.setPen(QPen(QColor(212, 160, 23), 6));
    p.drawLine(147, 175, 213, 175);
    return image;
}

// Draws a necklace on a dark ground: an arc starting at 200 degrees and spanning 140 (Qt takes
// angles in sixteenths of a degree), nine stones along it, and an oval pendant below.
QImage jewelleryPicture(QColor colour) {
    QImage image(360, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor(40, 24, 48));
    p.setPen(QPen(colour, 5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRect(70, 40, 220, 260), 200 * 16, 140 * 16);
    for (int i = 0; i < 9; ++i) {
        // t runs from 3.49 to 5.93 radians in eight equal steps of 0.305, so the stones follow the
        // lower curve of the arc's ellipse, centred at (180, 170) with radii 110 and 130. The sine
        // is subtracted because image y grows downward: at i = 4, t is about 4.71, giving a centre
        // near (180, 300), the bottom of the arc.
        const double t = 3.49 + i * (2.44 / 8.0);
        const QPointF centre(180 + 110 * std::cos(t), 170 - 130 * std::sin(t));
        QRadialGradient stone(centre, 14);
        stone.setColorAt(0, colour.lighter(160));
        stone.setColorAt(1, colour.darker(140));
        p.setPen(Qt::NoPen);
        p.setBrush(stone);
        p.drawEllipse(centre, 13, 13);
    }
    QRadialGradient pendant(QPointF(180, 330), 40);
    pendant.setColorAt(0, QColor(220, 30, 60));
    pendant.setColorAt(1, QColor(110, 10, 30));
    p.setBrush(pendant);
    p.setPen(QPen(colour, 4));
    p.drawEllipse(QPointF(180, 330), 38, 48);
    return image;
}

}  // namespace

// Inserts every sample inside one Transaction that is committed only after the last insert. IDs
// count up from 1 across both lists; dresses take codes from 1 and jewellery from 5001. Gives the
// number of rows inserted.
int fillDemoCatalogue(Database& year, const QString& photosFolder) {
    // When the folder cannot be made, each picture's save fails and its row gets IsPhoto_1 = 0.
    QDir().mkpath(photosFolder);
    Transaction tx(year);
    qint64 id = 0;
    int count = 0;
    auto add = [&](const Sample& s, const QString& type, int code, const QImage& picture) {
        ++id;
        // The photo of item 7 is 7_1.jpg, matching the IsPhoto_1 flag written with the row.
        const QString photo = QDir(photosFolder).filePath(QStringLiteral("%1_1.jpg").arg(id));
        // JPEG at quality 85; a failed save still inserts the row, only with no photo flagged.
        const bool saved = picture.save(photo, "JPG", 85);
        // Every item starts active and Available, with no booking or return, in profile 1, created
        // and modified by user 1, and dated today by the system clock.
        year.exec(QStringLiteral("INSERT INTO Master (YourProfileID, ID, Type, Code, Name, "
                                 "Rent_Amount, Deposit_Amount, Color, Size, IsPhoto_1, IsPhoto_2, "
                                 "IsActive, Remarks, Status, BookingID, ReturnID, CreatedUserID, "
                                 "ModUserID, CreatedDate) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, "
                                 "1, '', 'Available', 0, 0, 1, 1, ?)"),
                  {id, type, code, QString::fromUtf8(s.name), s.rent, s.deposit,
                   QString::fromUtf8(s.colour), QString::fromUtf8(s.size), saved ? 1 : 0,
                   QDate::currentDate()});
        ++count;
    };
    int code = 0;
    for (const Sample& s : kDresses)
        add(s, QStringLiteral("Dress"), ++code, dressPicture(QColor(s.rgb)));
    // Jewellery codes restart after 5000, so with fifteen dresses coded 1 to 15 the two ranges
    // stay apart: the first piece of jewellery gets 5001.
    code = 5000;
    for (const Sample& s : kJewellery) {
        add(s, QStringLiteral("Jewellery"), ++code, jewelleryPicture(QColor(s.rgb)));
    }
    tx.commit();
    return count;
}

// Starts from the default details, so the fields not set here (currency, UPI and terms) keep their
// default values.
ShopDetails demoShopDetails() {
    ShopDetails d = defaultShopDetails();
    d.name = QStringLiteral("Demo Bridal Rentals");
    d.tagline = QStringLiteral("Dresses & Jewellery for Every Occasion");
    d.address = QStringLiteral("12 Sample Street, Demo Nagar\nDemo Town 560001");
    d.phones = QStringLiteral("98765 43210, 080 1234 5678");
    d.email = QStringLiteral("hello@demo-bridal.example");
    d.taxId = QStringLiteral("29ABCDE1234F1Z5");

    // ARGB32 filled transparent, so the corners outside the disc stay see-through in the PNG.
    QImage logo(240, 240, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(212, 160, 23), 10));
    p.setBrush(QColor(109, 31, 75));
    p.drawEllipse(QPointF(120, 120), 110, 110);
    // A ring with its stone; no lettering, which would need the desktop's fonts.
    p.setPen(QPen(QColor(240, 200, 90), 12));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(120, 140), 50, 50);
    QRadialGradient stone(QPointF(120, 78), 26);
    stone.setColorAt(0, QColor(255, 255, 255));
    stone.setColorAt(1, QColor(170, 210, 240));
    p.setPen(QPen(QColor(240, 200, 90), 4));
    p.setBrush(stone);
    p.drawEllipse(QPointF(120, 78), 24, 24);
    // The painter is ended before the save, so the logo is complete when it is written.
    p.end();
    // The buffer writes the PNG straight into d.logo.
    QBuffer png(&d.logo);
    png.open(QIODevice::WriteOnly);
    logo.save(&png, "PNG");
    return d;
}

// Draws a 1280x800 diagonal gradient with faint rings centred near the bottom-right corner, every
// 60 pixels from radius 80 to 860, and saves it as JPEG. Gives whether the file was written.
bool writeDemoBackground(const QString& path) {
    QImage image(1280, 800, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 1280, 800);
    background.setColorAt(0, QColor(92, 20, 48));
    background.setColorAt(1, QColor(28, 12, 40));
    p.fillRect(image.rect(), background);
    p.setPen(QPen(QColor(212, 160, 23, 90), 2));
    for (int r = 80; r < 900; r += 60) p.drawEllipse(QPointF(1100, 700), r, r);
    p.end();
    return image.save(path, "JPG", 85);
}

// Makes the folder, draws each sample with the same painters as the catalogue and counts only the
// files that were saved.
int writeDemoSamples(const QString& samplesFolder) {
    QDir().mkpath(samplesFolder);
    int written = 0;
    for (const SamplePicture& s : kBrowseSamples) {
        const QImage picture =
            s.dress ? dressPicture(QColor(s.rgb)) : jewelleryPicture(QColor(s.rgb));
        if (picture.save(QDir(samplesFolder).filePath(QString::fromLatin1(s.fileName)), "JPG", 85))
            ++written;
    }
    return written;
}

}  // namespace kestrano
