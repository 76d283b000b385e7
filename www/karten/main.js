// The entry of /karten.js: the offline map package store and the offline map style, published as
// window.QvKarten for the map tab and the package manager.
import { katalog, installiert, fertige, laden, loeschen } from './speicher.js';
import { stil } from './stil.js';

window.QvKarten = { katalog, installiert, fertige, laden, loeschen, stil };
