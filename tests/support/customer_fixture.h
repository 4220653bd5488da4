#pragma once

#include <QString>

namespace kestrano::test {

class TestShop;

// Two financial years of one returning customer, Meena Iyer, whose number
// is stored in every way clerks type it; see customer_fixture.cpp for the
// orders and the figures worked out by hand. Call before the shop's context
// is first used: 2025-26 becomes the current year.
void fillCustomerFixture(TestShop& shop);

inline constexpr int kFixtureOlderYear = 2024;
inline constexpr int kFixtureCurrentYear = 2025;

}  // namespace kestrano::test
