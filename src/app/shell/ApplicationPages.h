#pragma once
// Fills the program's page registry with the windows of every folder, once. The main window calls
// it when it is created, so every menu entry with a window is reachable from then on.
namespace cl {
class PageRegistry;
void registerApplicationPages(PageRegistry& registry);
void ensureApplicationPages();
} // namespace cl
