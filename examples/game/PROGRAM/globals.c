// globals.c
int maxShips = 12;
int startGold = 500;
