// Linked into the test programs that check the texts a person reads in Russian: they choose
// Russian before any test runs, as the programs do in a Russian locale. A test that checks
// another language chooses it and comes back. Chosen before every other initialisation of the
// program, so that tables of cases made at start hold the Russian texts too.
#include "texts/Translation.h"

namespace {

struct TRussianFirst {
    TRussianFirst() { nalvik::ChooseLanguage(nalvik::TLanguage::Russian); }
};

const TRussianFirst RussianFirst __attribute__((init_priority(101)));

}  // namespace
