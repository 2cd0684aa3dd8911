#pragma once
// Registers the types of the UI scene layer that scene data, page templates
// and scripts reach by name (once; later calls do nothing): the visibility
// node, assemblies and pages with their stored fields, the display options,
// the scene registry, the input mask, the canvas configuration, and the page
// loading types with the transition records (RegisterUIPageTypes).

void RegisterUIScenesTypes();
