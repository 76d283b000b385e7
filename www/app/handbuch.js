// Fault finder: the "Handbuch" tab. From a vehicle model to its fault chains and from a chain through
// questions to the possible causes. The packages come from the community server and are kept in the
// settings store with their entity tags, so that the screens work without a network once loaded.
import { alsText, el, leeren, seite } from './rahmen.js';
import { INDEX_URL, paketUrl, paket, paketZeigen, modellEintraege } from './datenpakete.js';

// The entries of a list that are objects; nothing when it is no list.
function objekte(v) {
  return Array.isArray(v) ? v.filter((x) => x !== null && typeof x === 'object') : [];
}

const sortierung = new Intl.Collator('de');

export function zeigeHandbuch() {
  const suche = el('input', { placeholder: 'Fahrzeug suchen', autocomplete: 'off' });
  const info = el('p', { class: 'klein', text: 'Lade …' });
  const liste = el('div', { class: 'liste' });
  seite([
    el('h1', { text: 'Fehlersuche' }),
    el('p', {
      class: 'klein',
      text: 'Wähle dein Fahrzeug, dann das Problem. Die Fragen führen zu möglichen Ursachen. Das ersetzt keine Werkstatt.',
    }),
    suche,
    info,
    liste,
  ]);

  let modelle = null;
  function zeichnen() {
    if (!modelle) return;
    const q = suche.value.toLowerCase().trim();
    leeren(liste);
    for (const m of modelle) {
      if (q && !m.titel.toLowerCase().includes(q)) continue;
      liste.appendChild(el('button', { onclick: () => zeigeModell(m) }, [
        m.titel,
        el('small', { text: typeof m.n === 'number' ? `${m.n} Fehlerbilder` : '' }),
      ]));
    }
  }
  suche.addEventListener('input', zeichnen);

  paketZeigen(INDEX_URL, 'index', (index) => {
    info.textContent = '';
    modelle = modellEintraege(index).sort((a, b) => sortierung.compare(a.titel, b.titel));
    zeichnen();
  }).catch(() => {
    info.textContent = 'Noch keine Daten auf dem Gerät. Bitte einmal mit Netz öffnen.';
  });
}

function zeigeModell(m) {
  const info = el('p', { class: 'klein', text: 'Lade …' });
  const liste = el('div', { class: 'liste' });
  seite([
    el('button', { class: 'zurueck', text: '‹ Fahrzeuge', onclick: () => zeigeHandbuch() }),
    el('h1', { text: m.titel }),
    info,
    liste,
  ]);

  paketZeigen(paketUrl(m.slug), 'k_' + m.slug, (daten) => {
    info.textContent = 'Was ist los?';
    leeren(liste);
    for (const k of objekte(daten && daten.ketten)) {
      liste.appendChild(el('button', { onclick: () => zeigeKette(m, k) }, [alsText(k.titel), el('small', { text: alsText(k.kurz) })]));
    }
  }).catch(() => {
    info.textContent = 'Noch nicht auf dem Gerät. Bitte einmal mit Netz öffnen.';
  });
}

// One chain, drawn from the package already loaded. Choosing an answer only marks it: the causes
// stay as they are, and nothing is sent or kept.
function zeigeKette(m, k) {
  const teile = [
    el('button', { class: 'zurueck', text: '‹ ' + m.titel, onclick: () => zeigeModell(m) }),
    el('h1', { text: alsText(k.titel) }),
    el('p', { class: 'klein', text: alsText(k.kurz) }),
  ];
  for (const f of objekte(k.fragen)) {
    const gruppe = el('div', { class: 'optionen' });
    for (const o of Array.isArray(f.optionen) ? f.optionen : []) {
      const knopf = el('button', { text: alsText(o) });
      knopf.addEventListener('click', () => {
        for (const b of gruppe.children) b.classList.toggle('an', b === knopf);
      });
      gruppe.appendChild(knopf);
    }
    teile.push(el('h2', { text: alsText(f.text) }), gruppe);
  }
  teile.push(el('h2', { text: 'Mögliche Ursachen' }));
  for (const u of objekte(k.ursachen)) {
    const stufe = alsText(u.stufe);
    teile.push(el('div', { class: 'karte' }, [
      el('span', { class: stufe === 'S3' ? 'stufe s3' : 'stufe', text: stufe }),
      el('b', { text: alsText(u.name) }),
      el('p', { text: alsText(u.pruefung) }),
    ]));
  }
  teile.push(el('p', {
    class: 'klein',
    text: 'S1 einfach prüfbar, S2 Werkstatt sinnvoll, S3 nicht weiterfahren. Richtwerte, im Zweifel Werkstatt.',
  }));
  seite(teile);
}
