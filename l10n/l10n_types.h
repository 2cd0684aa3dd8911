#pragma once
// The one registration entry point of the localisation library: its script-visible types.

namespace ULocalization {

void RegisterLocalizationTypes();

}  // namespace ULocalization
