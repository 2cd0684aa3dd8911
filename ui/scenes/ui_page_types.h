#pragma once
// TypeBuilder registrations of the page loading types (page register and its
// entries, page configurations, the page manager) and of the scene's
// transition records.
void RegisterUIPageTypes();
