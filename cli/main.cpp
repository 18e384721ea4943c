/*
 * Passes the process arguments to utf8main and returns its exit status.
 */
#include "entry.h"

int main(int argc, char** argv)
{
    return utf8main(argc, argv);
}
