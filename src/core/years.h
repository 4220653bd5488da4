#pragma once

#include <QString>
#include <QVector>

namespace kestrano {

struct Context;
class Database;

// "2026-27" for the year that opens on 1 April 2026.
QString yearLabel(int openingYear);

// The shop's financial years as the general data file lists them, oldest
// first. Throws DbError.
QVector<int> financialYears(Context& ctx);

// The data file of one year, for reading. The current year's is the one the
// context works on; an earlier year's is brought up to the current columns
// the first time this process opens it. Throws DbError.
Database& yearDataOf(Context& ctx, int openingYear);

// Where an order carried in from an earlier year was taken, for the windows
// and the bill; empty for an order taken in the year that holds it.
QString carriedOrigin(qint64 orderId, int carriedFromYear);

// For as long as it lives, the context reads another of the shop's years: its
// data file, code and label. A past year's report is filled inside one; its
// file is only read meanwhile, and the entry windows go on with the current
// year. Year 0, or the current year, changes nothing. Throws DbError when the
// year's file cannot be opened, with the context as it was.
class ReadingYear {
  public:
    ReadingYear(Context& ctx, int openingYear);
    ~ReadingYear();
    ReadingYear(const ReadingYear&) = delete;
    ReadingYear& operator=(const ReadingYear&) = delete;

  private:
    Context& m_ctx;
    bool m_active = false;
    QString m_file, m_year, m_code, m_opening, m_closing, m_label;
};

}  // namespace kestrano
