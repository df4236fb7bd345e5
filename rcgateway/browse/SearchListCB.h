// SearchListCB: the listener of a SearchList: each row of the tagged result in order, then the end
// of the listing. Called on the connection's receive thread.
#pragma once

#include <string>
#include <vector>

class SearchList;

class SearchListCB {
  public:
    // The listing ended: the server's EOF, the last row wanted, or an empty page.
    virtual void listDone(SearchList* list) = 0;
    // One row, a column per category; valid during the call.
    virtual void listRow(const std::vector<std::string>& row) = 0;

  protected:
    ~SearchListCB() = default;
};
