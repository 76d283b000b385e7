// Loading: runs last, once all operations of the app are defined.

ansicht = $('#ansicht');
leiste = $('#leiste');

// A click on the selected tab runs its view again, which brings a sub-screen back to the tab's first screen.
for (const b of leiste.querySelectorAll('button')) {
  b.addEventListener('click', () => tab(b.dataset.tab));
}

// ---- Window-wide listeners ------------------------------------------------------------------
// Registered here, before start: going offline and coming back online (map tab), the screenshot
// event (problem report) and the pop-up schedule.
// ---------------------------------------------------------------------------------------------

start();
