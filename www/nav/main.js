// The entry of /nav.js: publishes the navigation core as the window global QvNavKern, the one
// instance that the other scripts share (its language setting lives in it).
import { QvNavKern } from './kern.js';

globalThis.QvNavKern = QvNavKern;
