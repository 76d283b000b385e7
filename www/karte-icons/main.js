// The entry of /karte-icons.js: publishes the marker icon generator as the global KarteIcons.
import { KarteIcons } from './icons.js';

globalThis.KarteIcons = KarteIcons;
