// Keeping the screen on and the computer from suspending while the shell asks for it.
#include "platform/gtk/gtk_impl.h"

namespace qv::platform {

// GTK asks the session manager, or the desktop portal where there is none; without a session
// bus (as in the tests) there is nobody to ask and the cookie is 0.
bool GtkPlatform::keep_awake(const std::string& reason) {
  WindowState* state = impl_->current();
  if (!impl_->app || !state) return false;
  allow_sleep();
  impl_->inhibit_cookie = gtk_application_inhibit(
      impl_->app, state->window,
      static_cast<GtkApplicationInhibitFlags>(GTK_APPLICATION_INHIBIT_IDLE | GTK_APPLICATION_INHIBIT_SUSPEND),
      reason.c_str());
  return impl_->inhibit_cookie != 0;
}

void GtkPlatform::allow_sleep() {
  if (impl_->app && impl_->inhibit_cookie) gtk_application_uninhibit(impl_->app, impl_->inhibit_cookie);
  impl_->inhibit_cookie = 0;
}

}  // namespace qv::platform
