#pragma once

namespace kestrano::test {

class TestShop;

// A small shop for the reminders, clock at 16-10-2024, every figure worked
// out by hand ("Lakshmi Rentals", phone "0484 2345678", currency ₹):
//   order 1 Meena, "98450 12345": 12 Silk Saree (rent 1500, received 500,
//     deposit 2000) and 5001 Temple Necklace (rent 800, discount 100, deposit
//     3000), out 17-10-2024, back 19-10-2024;
//   order 2 Meena, "+91 98450-12345": 30 Sherwani (rent 600 paid, deposit
//     1000), out 17-10-2024, back 20-10-2024;
//   order 3 கார்த்திக், "09443012345": 15 பட்டு புடவை (rent 1200, received 200,
//     deposit 1500), out 17-10-2024;
//   order 4 Ravi, no mobile number: 21 Gown (deposit 500), out 17-10-2024;
//   order 5 Sita, "9845012399": 40 Kurta, out 18-10-2024;
//   order 6 Anu, "0091 70123 45678": 5012 Jhumka handed over with a deposit
//     of 800, rent 900 paid, back 17-10-2024.
void fillReminderFixture(TestShop& shop);

}  // namespace kestrano::test
