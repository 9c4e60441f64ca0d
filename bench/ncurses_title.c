/* The peer of varncfg's start in the terminal bench: the least ncurses program that shows the
   same title screen, all of it in one refresh, then waits for a key. */
#include <curses.h>
#include <locale.h>

#include "title_cells.h"

int main(void) {
  /* VGA colour order to the terminal's: blue and red swap places, as do cyan and yellow. */
  static const short kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  short pairs[16][8] = {{0}};
  short next = 1;
  setlocale(LC_ALL, "C.UTF-8");
  initscr();
  raw();
  noecho();
  curs_set(0);
  start_color();
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const int fg = kTitle[row][column].fg;
      const int bg = kTitle[row][column].bg;
      if (pairs[fg][bg] == 0) {
        init_pair(next, (short)(kAnsi[fg & 7] + (fg & 8)), kAnsi[bg]);
        pairs[fg][bg] = next++;
      }
      attrset(COLOR_PAIR(pairs[fg][bg]));
      mvaddstr(row, column, kTitle[row][column].glyph);
    }
  }
  refresh();
  getch();
  endwin();
  return 0;
}
