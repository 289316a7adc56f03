#pragma once
// The bill registers reachable from the main menu and the home page, under the bill kinds' entries
// (BillPages.h; registered after the bill windows, whose entries they take over).
namespace cl {
class PageRegistry;
void registerRegisterPages(PageRegistry& registry);
} // namespace cl
