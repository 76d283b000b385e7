// Temporary stand-ins for the sign-in screen and the three tab views, so that the frame can start and
// switch tabs before the real screens exist. Each is replaced, one by one, by the screen it stands for;
// delete this file once all four are gone.

function zeigeLogin() {
  leiste.hidden = true;
  seite([
    logo(),
    el('h1', { text: 'Anmelden' }),
    el('p', { class: 'klein', text: 'Die Anmeldung ist noch im Aufbau.' }),
  ]);
}

function zeigeKarte() {
  seite([el('h1', { text: 'Karte' })]);
}

function zeigeHandbuch() {
  seite([el('h1', { text: 'Handbuch' })]);
}

function zeigeKonto() {
  seite([el('h1', { text: 'Konto' })]);
}
