// Temporary stand-ins for the three tab views, so that the frame can start and switch tabs before the
// real screens exist. Each is replaced, one by one, by the screen it stands for; delete this file once
// all three are gone.

function zeigeKarte() {
  seite([el('h1', { text: 'Karte' })]);
}

function zeigeHandbuch() {
  seite([el('h1', { text: 'Handbuch' })]);
}

function zeigeKonto() {
  seite([el('h1', { text: 'Konto' })]);
}
